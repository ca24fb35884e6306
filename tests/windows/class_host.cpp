// A Windows host of the two classes as the platform's own compiler sees them: it binds every
// member of pimConv.dll by its decorated name alone, keeps the objects in storage of its own
// (52 and 144 bytes) and calls the members through thiscall pointers. It checks the conventions
// (a constructor returns its object's address, operator= its left side) and that a frame resized
// through the DLL equals one resized by the statically linked classes.
// Usage: class_host PATH_TO_DLL
#include <windows.h>

#include <float.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pimconv.h"

// Lets an ordinary function pointer type call a member function: the object's address is the
// explicit first parameter, and the convention passes it in ecx.
#define THISCALL __attribute__((thiscall))

namespace {

// Decides both whether the object checks run at all and what main returns.
int g_failures = 0;

// Records a failure and carries on, so one run can report several.
void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "FAIL: %s\n", what);
    ++g_failures;
  }
}

// Ordinal, decorated name and address of each member.
struct Member {
  int ordinal;
  const char* name;
  FARPROC address;
};

// At indexes this array by ordinal - 122, so the rows must stay in ordinal order without gaps. The
// addresses are null until main fills them.
Member g_members[] = {
    {122, "??0CCovRGBYV12Resize@@QAE@XZ", nullptr},
    {123, "??0CNewScale@@QAE@XZ", nullptr},
    {124, "??1CCovRGBYV12Resize@@QAE@XZ", nullptr},
    {125, "??1CNewScale@@QAE@XZ", nullptr},
    {126, "??4CCovRGBYV12Resize@@QAEAAV0@ABV0@@Z", nullptr},
    {127, "??4CNewScale@@QAEAAV0@ABV0@@Z", nullptr},
    {128, "?Convert@CCovRGBYV12Resize@@QAEHPAE0@Z", nullptr},
    {129, "?Init@CCovRGBYV12Resize@@QAEHPAU_VIFHead@@0H@Z", nullptr},
    {130, "?Init@CNewScale@@QAE_NIIIII@Z", nullptr},
    {131, "?Scale@CNewScale@@QAE_NPAEI0@Z", nullptr},
    {132, "?ScaleI@CNewScale@@QAE_NPAE@Z", nullptr},
    {133, "?ScaleIII@CNewScale@@QAE_NPAE@Z", nullptr},
    {134, "?ScaleIV@CNewScale@@QAE_NPAE@Z", nullptr},
    {135, "?Sinxx@CNewScale@@AAEFM@Z", nullptr},
    {136, "?UnInit@CNewScale@@QAEHXZ", nullptr},
};

template <class Fn>
Fn At(int ordinal) {
  // FARPROC carries no signature, so Fn must match the member that the ordinal names; nothing
  // checks it. Ordinal 123, for example, picks entry 1.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(g_members[ordinal - 122].address));
}

using Construct = void*(THISCALL*)(void*);
using Destroy = void(THISCALL*)(void*);
using Assign = void*(THISCALL*)(void*, const void*);
using ResizeConvert = int(THISCALL*)(void*, unsigned char*, unsigned char*);
using ResizeInit = int(THISCALL*)(void*, _VIFHead*, _VIFHead*, int);
using ScaleInit = bool(THISCALL*)(void*, unsigned, unsigned, unsigned, unsigned, unsigned);
using ScaleScale = bool(THISCALL*)(void*, unsigned char*, unsigned, unsigned char*);
using ScalePass = bool(THISCALL*)(void*, unsigned char*);
using ScaleSinxx = short(THISCALL*)(void*, float);
using ScaleUnInit = int(THISCALL*)(void*);

// A linear congruential generator that relies on unsigned wrap-around. The same seed gives the
// same bytes on each run, and the top byte is used because the low bits of such a generator repeat
// after short periods.
std::vector<uint8_t> Random(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  return v;
}

void CheckScaler() {
  alignas(8) unsigned char a[52], b[52];
  // The fill makes sure that the ratio read below was written by the constructor and was not there
  // by chance.
  std::memset(a, 0xCC, sizeof a);
  Check(At<Construct>(123)(a) == a, "CNewScale constructor returns its object");
  float ratio;
  // Copied out with memcpy, since a is raw bytes and not a float object. The ratio lies at offset
  // 44 of the 52.
  std::memcpy(&ratio, a + 44, 4);
  Check(ratio == 1.0f, "CNewScale constructor sets the default ratios");
  Check(At<ScaleInit>(130)(a, 37, 29, 61, 18, 3), "CNewScale::Init");

  // The buffers take each size given to Init down to a multiple of 4: 37 x 29 becomes 36 x 28, and
  // 61 x 18 becomes 60 x 16, at 3 bytes a pixel.
  const std::vector<uint8_t> src = Random(36 * 28 * 3, 1);
  std::vector<uint8_t> viaDll(60 * 16 * 3), again(viaDll.size()), reference(viaDll.size());
  Check(At<ScaleScale>(131)(a, const_cast<uint8_t*>(src.data()), 36 * 3, viaDll.data()),
        "CNewScale::Scale");
  CNewScale local;
  local.Init(37, 29, 61, 18, 3);
  local.Scale(const_cast<uint8_t*>(src.data()), 36 * 3, reference.data());
  Check(viaDll == reference, "CNewScale::Scale gives the static library's bytes");
  // Must follow Scale: ScaleIII is given only a destination, yet has to produce the same bytes, so
  // it depends on what the object already holds.
  Check(At<ScalePass>(133)(a, again.data()) && again == reference, "CNewScale::ScaleIII");
  Check(!At<ScalePass>(132)(a, again.data()) && !At<ScalePass>(134)(a, again.data()),
        "ScaleI and ScaleIV refuse a 3-byte configuration");
  Check(At<ScaleSinxx>(135)(a, 0.5f) == 40 && At<ScaleSinxx>(135)(a, 1.25f) == -9,
        "CNewScale::Sinxx");

  // Assignment works on an existing object, so b is constructed first.
  At<Construct>(123)(b);
  Check(At<Assign>(127)(b, a) == b, "CNewScale::operator= returns its left side");
  // a gives up its resources before b is used, so a copy that merely shared them would show up
  // here. Clearing the output keeps the bytes of the earlier pass from satisfying the comparison.
  At<ScaleUnInit>(136)(a);
  std::fill(again.begin(), again.end(), 0);
  Check(At<ScalePass>(133)(b, again.data()) && again == reference, "the copy keeps its own buffer");
  Check(At<ScaleUnInit>(136)(b) != 0, "CNewScale::UnInit");
  // The storage is plain bytes, so no destructor runs by itself. For a this comes after UnInit,
  // for b after a second one.
  At<Destroy>(125)(a);
  At<Destroy>(125)(b);
}

// The tables and ratios a CNewScale of the DLL holds after Init with these sizes.
std::vector<uint8_t> TablesAfterInit(unsigned sw, unsigned sh, unsigned dw, unsigned dh) {
  alignas(8) unsigned char s[52];
  At<Construct>(123)(s);
  std::vector<uint8_t> tables;
  // When Init refuses the sizes the result stays empty, so a geometry refused under two settings
  // counts as equal, and one refused under only one of them counts as different.
  if (At<ScaleInit>(130)(s, sw, sh, dw, dh, 1)) {
    // The four pointers fill offsets 8 to 23, at 4 bytes each in this 32-bit process. The tables
    // belong to the object, so their contents are copied out before it is destroyed.
    const unsigned char* p[4];
    std::memcpy(p, s + 8, sizeof p);  // m_pYWeight, m_pYIndex, m_pXWeight, m_pXIndex
    // Weight entries: w0 and w1, then two slots that are never written.
    for (unsigned i = 0; i < dh; ++i) tables.insert(tables.end(), p[0] + 8 * i, p[0] + 8 * i + 4);
    tables.insert(tables.end(), p[1], p[1] + 4 * dh);
    for (unsigned i = 0; i < dw; ++i) tables.insert(tables.end(), p[2] + 8 * i, p[2] + 8 * i + 4);
    tables.insert(tables.end(), p[3], p[3] + 4 * dw);
    // With these 8 bytes the result has 8 x (dw + dh) + 8 bytes; 1366 x 768 gives 17080.
    tables.insert(tables.end(), s + 44, s + 52);  // the two ratios
  }
  At<Destroy>(125)(s);
  return tables;
}

// Init gives the same tables under every x87 precision and rounding setting a host may have
// made, and leaves that setting as it was.
void CheckFloatingPointSettings() {
  struct Geometry {
    unsigned sw, sh, dw, dh;
  };
  std::vector<Geometry> geometries = {{720, 576, 1366, 768}, {1366, 768, 720, 576},
                                      {640, 480, 480, 360}, {1920, 1080, 1366, 768}};
  uint32_t seed = 9;
  for (int n = 0; n < 60; ++n) {
    unsigned v[4];
    for (unsigned& x : v) {
      seed = seed * 1664525u + 1013904223u;
      // Sizes run from 1 to 1500, so both enlarging and shrinking can occur on either axis.
      x = 1 + (seed >> 8) % 1500;
    }
    geometries.push_back({v[0], v[1], v[2], v[3]});
  }
  std::vector<std::vector<uint8_t>> reference;
  // The reference tables are made under the setting the process started with, before the loops
  // change it.
  for (const Geometry& g : geometries) reference.push_back(TablesAfterInit(g.sw, g.sh, g.dw, g.dh));
  // A zero mask changes nothing and only returns the current control word.
  const unsigned initial = _controlfp(0, 0);
  const unsigned precisions[] = {_PC_24, _PC_53, _PC_64};
  const unsigned roundings[] = {_RC_NEAR, _RC_DOWN, _RC_UP, _RC_CHOP};
  for (unsigned pc : precisions) {
    for (unsigned rc : roundings) {
      // The mask limits the change to the precision and rounding fields; the exception masks keep
      // their state.
      _controlfp(pc | rc, _MCW_PC | _MCW_RC);
      // Read back rather than built from pc | rc, because the word also holds the other control
      // bits.
      const unsigned before = _controlfp(0, 0);
      int differing = 0;
      for (size_t i = 0; i < geometries.size(); ++i) {
        const Geometry& g = geometries[i];
        if (TablesAfterInit(g.sw, g.sh, g.dw, g.dh) != reference[i]) ++differing;
      }
      // Printed before the two checks because their messages do not say which setting failed.
      if (differing != 0 || _controlfp(0, 0) != before) {
        std::fprintf(stderr, "precision %#x rounding %#x: %d of %zu geometries differ, control %#x -> %#x\n",
                     pc, rc, differing, geometries.size(), before, _controlfp(0, 0));
      }
      Check(differing == 0, "CNewScale::Init tables under the host's x87 precision and rounding");
      Check(_controlfp(0, 0) == before, "CNewScale::Init leaves the host's settings as they were");
    }
  }
  // Later code runs under the starting setting again; the mask takes just the two changed fields
  // from the saved word.
  _controlfp(initial, _MCW_PC | _MCW_RC);
}

void CheckResizer() {
  alignas(8) unsigned char r[144], copy[144];
  Check(At<Construct>(122)(r) == r, "CCovRGBYV12Resize constructor returns its object");
  _VIFHead from{VIF_YV12, 70, 46}, to{VIF_YV12, 46, 30};
  Check(At<ResizeInit>(129)(r, &from, &to, 0) == 1, "CCovRGBYV12Resize::Init");
  // A YV12 frame is a full luma plane plus two chroma planes of a quarter each: 70 x 46 = 3220,
  // and 4830 bytes in all.
  const std::vector<uint8_t> src = Random(70 * 46 * 3 / 2, 2);
  std::vector<uint8_t> viaDll(46 * 30 * 3 / 2), reference(viaDll.size());
  Check(At<ResizeConvert>(128)(r, const_cast<uint8_t*>(src.data()), viaDll.data()) == 1,
        "CCovRGBYV12Resize::Convert");
  CCovRGBYV12Resize local;
  local.Init(&from, &to, 0);
  local.Convert(const_cast<uint8_t*>(src.data()), reference.data());
  Check(viaDll == reference, "Convert gives the static library's bytes");

  At<Construct>(122)(copy);
  Check(At<Assign>(126)(copy, r) == copy, "CCovRGBYV12Resize::operator= returns its left side");
  // The original is destroyed before the copy converts, so scalers shared between the two would be
  // gone by then. The output is cleared so that only a fresh conversion can match.
  At<Destroy>(124)(r);
  std::fill(viaDll.begin(), viaDll.end(), 0);
  Check(At<ResizeConvert>(128)(copy, const_cast<uint8_t*>(src.data()), viaDll.data()) == 1 &&
            viaDll == reference,
        "the copy resizes with scalers of its own");
  At<Destroy>(124)(copy);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: class_host PATH_TO_DLL\n");
    return 2;
  }
  HMODULE dll = LoadLibraryA(argv[1]);
  if (!dll) {
    std::fprintf(stderr, "FAIL: cannot load %s\n", argv[1]);
    return 1;
  }
  for (Member& m : g_members) {
    m.address = GetProcAddress(dll, m.name);
    Check(m.address != nullptr, m.name);
    // Two null addresses would agree here, but the check above has already counted that failure.
    Check(m.address == GetProcAddress(dll, MAKEINTRESOURCEA(m.ordinal)), "name and ordinal agree");
  }
  // Skipped after any binding failure, since the checks would otherwise call through a null
  // address.
  if (g_failures == 0) {
    CheckScaler();
    CheckResizer();
    CheckFloatingPointSettings();
  }
  if (g_failures == 0) std::printf("15 members bound by name, objects made and used through them\n");
  // Exit status 0 means that all checks passed, 1 a failed check or a DLL that did not load, 2
  // wrong usage.
  return g_failures == 0 ? 0 : 1;
}
