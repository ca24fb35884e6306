// CCovRGBYV12Resize: whole RGB24, RGB32 and YV12 frames through two scalers, one for the packed
// frame or the luma plane, one for both chroma planes.
//
// The scalers are configured at the frames' exact sizes (not rounded down to multiples of 4 as
// CNewScale::Init does), so every row and column of every destination plane is written at the
// plane's real row length.
#include <cstddef>
#include <cstdint>
#include <new>

#include "pimconv.h"
#include "scale/scaler.h"

namespace pimconv::scale {

namespace {

// Products and sizes wrap as 32-bit values, as the fields hold them.
int32_t Times(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

int32_t BytesPerPixel(int32_t format) {
  switch (format) {
    case VIF_RGB24:
      return 3;
    case VIF_RGB32:
      return 4;
    case VIF_YV12:
      return 1;
    default:
      return 0;
  }
}

bool Rebuild(CNewScale& scaler, const CCovRGBYV12Resize::Size& src,
             const CCovRGBYV12Resize::Size& dst, int32_t bpp) {
  scaler.UnInit();
  return Configure(scaler, static_cast<unsigned>(src.width), static_cast<unsigned>(src.height),
                   static_cast<unsigned>(dst.width), static_cast<unsigned>(dst.height),
                   static_cast<unsigned>(bpp), Sizes::kExact);
}

void SetPlane(CCovRGBYV12Resize& r, int plane, int32_t bpp, const CCovRGBYV12Resize::Size& s,
              const CCovRGBYV12Resize::Size& d) {
  r.m_nSrcStride[plane] = Times(bpp, s.width);
  r.m_nDstStride[plane] = Times(bpp, d.width);
  r.m_SrcSize[plane] = s;
  r.m_DstSize[plane] = d;
  r.m_SrcRect[plane] = {0, 0, s.width, s.height};
}

// One plane through a scaler, read straight from the frame: what the scaler's work buffer would
// hold afterwards is not observable through Convert, so the source is not copied into it.
bool ScalePlane(const CNewScale& scaler, const unsigned char* src, int32_t stride,
                unsigned char* dst) {
  return ScaleFromNative(scaler, src, static_cast<uint32_t>(stride), dst);
}

// The planes of a frame pair: the packed frame alone, or the luma plane and the chroma planes.
struct Planes {
  int count;
  CCovRGBYV12Resize::Size src[2], dst[2];
};

Planes PlanesOf(int32_t format, const _VIFHead& src, const _VIFHead& dst) {
  const CCovRGBYV12Resize::Size s{src.nWidth, src.nHeight}, d{dst.nWidth, dst.nHeight};
  if (format != VIF_YV12) return {1, {s, {}}, {d, {}}};
  return {2, {s, {s.width / 2, s.height / 2}}, {d, {d.width / 2, d.height / 2}}};
}

bool Empty(const CCovRGBYV12Resize::Size& s) { return s.width < 1 || s.height < 1; }

// Frames of at least one pixel each way, and every destination plane with pixels has a source
// plane to sample (a YV12 frame one pixel wide or high has empty chroma planes).
bool Servable(const Planes& p) {
  if (Empty(p.src[0]) || Empty(p.dst[0])) return false;
  return p.count == 1 || Empty(p.dst[1]) || !Empty(p.src[1]);
}

// The scaler holds a work buffer laid out for exactly these sizes.
bool ConfiguredFor(const CNewScale* s, const CCovRGBYV12Resize::Size& src,
                   const CCovRGBYV12Resize::Size& dst, int32_t bpp) {
  return s != nullptr && s->m_pBuffer != nullptr && s->m_nBpp == static_cast<uint32_t>(bpp) &&
         s->m_nSrcWidth == static_cast<uint32_t>(src.width) &&
         s->m_nSrcHeight == static_cast<uint32_t>(src.height) &&
         s->m_nDstWidth == static_cast<uint32_t>(dst.width) &&
         s->m_nDstHeight == static_cast<uint32_t>(dst.height);
}

// Offset of a YV12 frame's chroma plane: width × height for the first, width × height × 5 / 4
// for the second. Worked out in 64 bits, so that a frame above 2^31 pixels is not addressed at
// an offset that wrapped.
ptrdiff_t ChromaOffset(const CCovRGBYV12Resize::Size& luma, int plane) {
  const int64_t pixels = int64_t{luma.width} * luma.height;
  return static_cast<ptrdiff_t>(plane == 0 ? pixels : pixels * 5 / 4);
}

bool Copy(CNewScale*& mine, const CNewScale* theirs) {
  if (theirs == nullptr) {
    delete mine;
    mine = nullptr;
    return true;
  }
  if (mine == nullptr) mine = new (std::nothrow) CNewScale;
  if (mine == nullptr) return false;
  *mine = *theirs;
  return (mine->m_pBuffer == nullptr) == (theirs->m_pBuffer == nullptr);
}

}  // namespace

}  // namespace pimconv::scale

CCovRGBYV12Resize::CCovRGBYV12Resize()
    : m_bReady(0),
      m_nInitParam(0),
      m_dXScale(0),
      m_dYScale(0),
      m_nSrcStride{},
      m_nDstStride{},
      m_nBpp(0),
      m_SrcSize{},
      m_DstSize{},
      m_SrcRect{},
      m_nSrcPixels(0),
      m_nDstPixels(0),
      m_pScale{new (std::nothrow) CNewScale, new (std::nothrow) CNewScale},
      m_nLastFormat(-1),
      m_nLastSrcPixels(0),
      m_nLastDstPixels(0),
      m_bRebuild(1) {}

CCovRGBYV12Resize::~CCovRGBYV12Resize() {
  delete m_pScale[0];
  delete m_pScale[1];
}

int CCovRGBYV12Resize::Init(_VIFHead* src, _VIFHead* dst, int param) {
  using namespace pimconv::scale;
  if (src == nullptr || dst == nullptr) {
    m_bReady = 0;
    m_nBpp = 0;
    return 0;
  }
  m_nInitParam = param;
  m_nSrcPixels = Times(src->nWidth, src->nHeight);
  m_nDstPixels = Times(dst->nWidth, dst->nHeight);
  const int32_t format = src->nFormat;
  const int32_t bpp = BytesPerPixel(format);
  const Planes planes = PlanesOf(format, *src, *dst);
  // The scalers are kept only when they are configured for exactly these planes: the pixel
  // counts alone wrap in 32 bits and cannot tell 320x240 -> 240x320 from 320x240 -> 320x240.
  // An earlier Init that failed (m_bReady 0) left nothing to keep.
  m_bRebuild = !(m_bReady == 1 && bpp != 0 && format == m_nLastFormat &&
                 ConfiguredFor(m_pScale[0], planes.src[0], planes.dst[0], bpp) &&
                 (planes.count == 1 || ConfiguredFor(m_pScale[1], planes.src[1], planes.dst[1], 1)));
  m_nLastFormat = format;
  m_nLastSrcPixels = m_nSrcPixels;
  m_nLastDstPixels = m_nDstPixels;
  m_bReady = 0;
  m_nBpp = 0;
  if (bpp == 0 || !Servable(planes)) return 0;

  for (int p = 0; p < planes.count; ++p) SetPlane(*this, p, bpp, planes.src[p], planes.dst[p]);
  m_dXScale = static_cast<double>(dst->nWidth) / static_cast<double>(src->nWidth);
  m_dYScale = static_cast<double>(dst->nHeight) / static_cast<double>(src->nHeight);
  if (m_pScale[0] == nullptr || (format == VIF_YV12 && m_pScale[1] == nullptr)) return 0;
  if (m_bRebuild) {
    if (!Rebuild(*m_pScale[0], m_SrcSize[0], m_DstSize[0], bpp)) return 0;
    if (format == VIF_YV12 && !Rebuild(*m_pScale[1], m_SrcSize[1], m_DstSize[1], 1)) return 0;
  }
  m_bReady = 1;
  m_nBpp = bpp;
  return 1;
}

int CCovRGBYV12Resize::Convert(unsigned char* src, unsigned char* dst) {
  using pimconv::scale::ChromaOffset;
  using pimconv::scale::ScalePlane;
  if (m_pScale[0] == nullptr) return 0;
  if (m_nBpp == 3 || m_nBpp == 4)
    return ScalePlane(*m_pScale[0], src, m_nSrcStride[0], dst) ? 1 : 0;
  if (m_nBpp != 1 || m_pScale[1] == nullptr || src == nullptr || dst == nullptr) return 0;
  ScalePlane(*m_pScale[0], src, m_nSrcStride[0], dst);
  ScalePlane(*m_pScale[1], src + ChromaOffset(m_SrcSize[0], 0), m_nSrcStride[1],
             dst + ChromaOffset(m_DstSize[0], 0));
  return ScalePlane(*m_pScale[1], src + ChromaOffset(m_SrcSize[0], 1), m_nSrcStride[1],
                    dst + ChromaOffset(m_DstSize[0], 1))
             ? 1
             : 0;
}

// The copy gets scalers of its own, configured like the other object's. If one cannot be made
// the copy holds no valid configuration: Convert returns 0 and the next Init rebuilds.
CCovRGBYV12Resize& CCovRGBYV12Resize::operator=(const CCovRGBYV12Resize& other) {
  if (this == &other) return *this;
  const bool copiedLuma = pimconv::scale::Copy(m_pScale[0], other.m_pScale[0]);
  const bool copied = pimconv::scale::Copy(m_pScale[1], other.m_pScale[1]) && copiedLuma;
  m_bReady = other.m_bReady;
  m_nInitParam = other.m_nInitParam;
  m_dXScale = other.m_dXScale;
  m_dYScale = other.m_dYScale;
  for (int p = 0; p < 2; ++p) {
    m_nSrcStride[p] = other.m_nSrcStride[p];
    m_nDstStride[p] = other.m_nDstStride[p];
    m_SrcSize[p] = other.m_SrcSize[p];
    m_DstSize[p] = other.m_DstSize[p];
    m_SrcRect[p] = other.m_SrcRect[p];
  }
  m_nBpp = other.m_nBpp;
  m_nSrcPixels = other.m_nSrcPixels;
  m_nDstPixels = other.m_nDstPixels;
  m_nLastFormat = other.m_nLastFormat;
  m_nLastSrcPixels = other.m_nLastSrcPixels;
  m_nLastDstPixels = other.m_nLastDstPixels;
  m_bRebuild = other.m_bRebuild;
  if (!copied) {
    m_bReady = 0;
    m_nBpp = 0;
  }
  return *this;
}
