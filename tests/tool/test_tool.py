#!/usr/bin/env python3
"""End-to-end tests of the pimconv tool: every command on small raw, y4m and PNG files made here,
every error with its message, status and no partial output, interrupted streams, and ffmpeg
streams through the tool and back.

Run one group: PIMCONV_TOOL=build/tools/pimconv python3 -m unittest test_tool.Errors
"""

import math
import os
import pty
import random
import re
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import unittest
import zlib

TOOL = os.environ.get("PIMCONV_TOOL", "pimconv")


# ---- small helpers -------------------------------------------------------------------------

def pattern(n, seed):
    return random.Random(seed).randbytes(n)


def frame_bytes(fmt, w, h):
    if fmt in ("yuv420p", "yv12"):
        return w * h + 2 * ((w + 1) // 2) * ((h + 1) // 2)
    if fmt in ("yuyv422", "uyvy422"):
        return (w + 1) // 2 * 4 * h
    return w * h * {"bgr24": 3, "rgb555le": 2, "rgb565le": 2}.get(fmt, 4)


def swap_chroma(frames, w, h):
    """yuv420p frames <-> yv12 frames: the two chroma planes change places."""
    luma, chroma = w * h, ((w + 1) // 2) * ((h + 1) // 2)
    each = luma + 2 * chroma
    out = bytearray()
    for at in range(0, len(frames), each):
        f = frames[at:at + each]
        out += f[:luma] + f[luma + chroma:] + f[luma:luma + chroma]
    return bytes(out)


def reverse_rows(data, row_bytes):
    rows = [data[i:i + row_bytes] for i in range(0, len(data), row_bytes)]
    return b"".join(reversed(rows))


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def make_png(w, h, color_type, depth, rows, palette=None, trns=None):
    """A PNG of unfiltered rows (bytes each, already packed at `depth`)."""
    out = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, color_type, 0, 0, 0))
    if palette is not None:
        out += png_chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if trns is not None:
        out += png_chunk(b"tRNS", trns)
    out += png_chunk(b"IDAT", zlib.compress(b"".join(b"\x00" + r for r in rows)))
    return out + png_chunk(b"IEND", b"")


def read_png_rgb(data):
    """(width, height, R, G, B bytes) of an 8-bit RGB PNG without interlacing."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, header = 8, b"", None
    while at < len(data):
        (n,), kind = struct.unpack(">I", data[at:at + 4]), data[at + 4:at + 8]
        body = data[at + 8:at + 8 + n]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + n
    w, h, depth, color_type, _, _, interlace = header
    assert (depth, color_type, interlace) == (8, 2, 0), header
    raw, stride, bpp = zlib.decompress(idat), w * 3, 3
    out, prev = bytearray(), bytearray(stride)
    for y in range(h):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += line
        prev = line
    return w, h, bytes(out)


def rgb_to_bgr(rgb):
    out = bytearray(rgb)
    out[0::3], out[2::3] = rgb[2::3], rgb[0::3]
    return bytes(out)


def psnr(a, b):
    assert len(a) == len(b) and a
    mse = sum((x - y) * (x - y) for x, y in zip(a, b)) / len(a)
    return math.inf if mse == 0 else 10 * math.log10(255 * 255 / mse)


def y4m(w, h, frames, header_extra="F25:1 Ip A1:1 C420jpeg", frame_line=b"FRAME"):
    out = ("YUV4MPEG2 W%d H%d %s\n" % (w, h, header_extra)).encode()
    for f in frames:
        out += frame_line + b"\n" + f
    return out


def y4m_frames(data):
    """(header line, [(FRAME line, frame bytes)]) of a y4m stream."""
    header, _, rest = data.partition(b"\n")
    fields = dict((t[:1], t[1:]) for t in header.decode().split(" ")[1:])
    each = frame_bytes("yuv420p", int(fields["W"]), int(fields["H"]))
    frames = []
    while rest:
        line, _, rest = rest.partition(b"\n")
        frames.append((line, rest[:each]))
        rest = rest[each:]
    return header.decode(), frames


class ToolCase(unittest.TestCase):
    """Runs the tool in a folder of its own for each test."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="pimconv-tool-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def put(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def get(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def run_tool(self, *args, stdin=None, status=0):
        result = subprocess.run([TOOL, *args], input=stdin, capture_output=True, cwd=self.dir, timeout=120)
        if status is not None:
            self.assertEqual(result.returncode, status,
                             "pimconv %s: exit %d, stderr: %s" % (" ".join(args), result.returncode,
                                                                  result.stderr.decode(errors="replace")))
        return result

    def files(self):
        return sorted(os.listdir(self.dir))


# ---- convert -------------------------------------------------------------------------------

class Convert(ToolCase):
    W, H = 7, 5  # odd sizes: the library handles the edges

    def test_yv12_and_yuv420p_differ_only_in_plane_order(self):
        src = pattern(frame_bytes("yuv420p", self.W, self.H) * 3, 1)
        self.put("a.yuv", src)
        size = "%dx%d" % (self.W, self.H)
        for to, alias in (("yv12", "yv12"), ("yuv420p", "i420")):
            self.run_tool("convert", "--from", "yuv420p", "--size", size, "--to", alias, "a.yuv", to + ".yuv")
        self.assertEqual(self.get("yv12.yuv"), swap_chroma(src, self.W, self.H))
        self.assertEqual(self.get("yuv420p.yuv"), src)
        # Either order to RGB gives the same picture.
        self.run_tool("convert", "--from", "yuv420p", "--size", size, "--to", "bgr24", "a.yuv", "1.bgr")
        self.run_tool("convert", "--from", "yv12", "--size", size, "--to", "bgr24", "yv12.yuv", "2.bgr")
        self.assertEqual(self.get("1.bgr"), self.get("2.bgr"))
        self.assertEqual(len(self.get("1.bgr")), 3 * self.W * self.H * 3)

    def test_every_format_through_yuv420p_keeps_its_size(self):
        size = "%dx%d" % (self.W, self.H)
        self.put("a.yuv", pattern(frame_bytes("yuv420p", self.W, self.H) * 2, 2))
        for fmt in ("bgr24", "bgr0", "0rgb", "rgb0", "0bgr", "rgb555le", "rgb565le", "yuyv422", "uyvy422"):
            with self.subTest(fmt=fmt):
                self.run_tool("convert", "--from", "yuv420p", "--size", size, "--to", fmt, "a.yuv", fmt + ".raw")
                self.assertEqual(len(self.get(fmt + ".raw")), 2 * frame_bytes(fmt, self.W, self.H))
                r = self.run_tool("convert", "--from", fmt, "--size", size, "--to", "yuv420p", fmt + ".raw", fmt + ".yuv")
                self.assertEqual(r.stderr, b"")  # a direct pair: no notice
                self.assertEqual(len(self.get(fmt + ".yuv")), 2 * frame_bytes("yuv420p", self.W, self.H))

    def test_aliases_name_the_same_formats(self):
        size = "%dx%d" % (self.W, self.H)
        self.put("a.yuv", pattern(frame_bytes("yuv420p", self.W, self.H), 3))
        for name, alias in (("yuyv422", "yuy2"), ("uyvy422", "uyvy"), ("rgb555le", "rgb555"), ("rgb565le", "rgb565")):
            with self.subTest(alias=alias):
                self.run_tool("convert", "--from", "i420", "--size", size, "--to", name, "a.yuv", "n.raw")
                self.run_tool("convert", "--from", "yuv420p", "--size", size, "--to", alias, "a.yuv", "a.raw")
                self.assertEqual(self.get("n.raw"), self.get("a.raw"))

    def test_unconnected_pair_goes_through_yuv420p_and_says_so(self):
        size = "%dx%d" % (self.W, self.H)
        self.put("a.bgr", pattern(frame_bytes("bgr24", self.W, self.H) * 2, 4))
        r = self.run_tool("convert", "--from", "bgr24", "--size", size, "--to", "rgb565le", "--quiet", "a.bgr", "b.raw")
        self.assertRegex(r.stderr.decode(), r"^pimconv: no direct conversion from bgr24 to rgb565le; "
                                            r"converting through yuv420p in two steps\n$")
        self.run_tool("convert", "--from", "bgr24", "--size", size, "--to", "yuv420p", "a.bgr", "m.yuv")
        self.run_tool("convert", "--from", "yuv420p", "--size", size, "--to", "rgb565le", "m.yuv", "c.raw")
        self.assertEqual(self.get("b.raw"), self.get("c.raw"))

    def test_flip_reverses_the_rows_of_the_raw_packed_side(self):
        w, h = 6, 4
        rows = pattern(w * 3 * h, 5)
        self.put("a.png", make_png(w, h, 2, 8, [rows[i * w * 3:(i + 1) * w * 3] for i in range(h)]))
        self.run_tool("convert", "--to", "bgr24", "a.png", "top.bgr")
        self.run_tool("convert", "--to", "bgr24", "--flip", "a.png", "bottom.bgr")
        self.assertEqual(self.get("top.bgr"), rgb_to_bgr(rows))
        self.assertEqual(self.get("bottom.bgr"), reverse_rows(rgb_to_bgr(rows), w * 3))
        # Bottom-up in, top-down out, and back to a bottom-up raw file: both sides flipped.
        size = "%dx%d" % (w, h)
        self.run_tool("convert", "--from", "bgr24", "--size", size, "--flip", "bottom.bgr", "back.png")
        self.assertEqual(read_png_rgb(self.get("back.png"))[2], rows)
        self.run_tool("convert", "--from", "bgr24", "--size", size, "--to", "bgr0", "--flip", "bottom.bgr", "b.bgr0")
        self.run_tool("convert", "--from", "bgr24", "--size", size, "--to", "bgr0", "top.bgr", "t.bgr0")
        self.assertEqual(self.get("b.bgr0"), reverse_rows(self.get("t.bgr0"), w * 4))
        # Through YV12: the flip concerns the packed side only.
        self.run_tool("convert", "--from", "bgr24", "--size", size, "--to", "yuv420p", "--flip", "bottom.bgr", "b.yuv")
        self.run_tool("convert", "--from", "bgr24", "--size", size, "--to", "yuv420p", "top.bgr", "t.yuv")
        self.assertEqual(self.get("b.yuv"), self.get("t.yuv"))

    def test_png_input_of_every_kind_becomes_8_bit_rgb(self):
        w, h = 5, 3
        rng = random.Random(6)
        grey = [bytes(rng.randrange(256) for _ in range(w)) for _ in range(h)]
        rgb = [bytes(rng.randrange(256) for _ in range(3 * w)) for _ in range(h)]
        palette = [(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(4)]
        index = [bytes(rng.randrange(4) for _ in range(w)) for _ in range(h)]
        two_bit = [bytes(rng.randrange(4) for _ in range(w)) for _ in range(h)]

        def pack(row, bits):  # samples of `bits` bits, first sample in the high bits
            out, acc, n = bytearray(), 0, 0
            for v in row:
                acc, n = (acc << bits) | v, n + bits
                if n == 8:
                    out.append(acc)
                    acc, n = 0, 0
            if n:
                out.append(acc << (8 - n))
            return bytes(out)

        def grey_rgb(rows, scale=1):
            return b"".join(bytes(v * scale for v in r for _ in range(3)) for r in rows)

        cases = [
            ("grey 8", make_png(w, h, 0, 8, grey), grey_rgb(grey)),
            ("grey 2", make_png(w, h, 0, 2, [pack(r, 2) for r in two_bit]), grey_rgb(two_bit, 85)),
            ("grey 16", make_png(w, h, 0, 16, [bytes(v for x in r for v in (x, x)) for r in grey]), grey_rgb(grey)),
            ("grey alpha", make_png(w, h, 4, 8, [bytes(v for x in r for v in (x, 77)) for r in grey]), grey_rgb(grey)),
            ("rgb 8", make_png(w, h, 2, 8, rgb), b"".join(rgb)),
            ("rgb 16", make_png(w, h, 2, 16, [bytes(v for x in r for v in (x, x)) for r in rgb]), b"".join(rgb)),
            ("rgba 8", make_png(w, h, 6, 8, [b"".join(r[3 * i:3 * i + 3] + b"\x10" for i in range(w)) for r in rgb]), b"".join(rgb)),
            ("palette 2", make_png(w, h, 3, 2, [pack(r, 2) for r in index], palette=palette, trns=b"\x00\x80"),
             b"".join(bytes(palette[i]) for r in index for i in r)),
        ]
        for name, png, expected_rgb in cases:
            with self.subTest(png=name):
                self.put("in.png", png)
                self.run_tool("convert", "--to", "bgr24", "in.png", "out.bgr")
                self.assertEqual(self.get("out.bgr"), rgb_to_bgr(expected_rgb))
                self.run_tool("convert", "in.png", "out.png")  # --to may be left out for a PNG
                self.assertEqual(read_png_rgb(self.get("out.png")), (w, h, expected_rgb))

    def test_png_output_from_every_rgb_layout(self):
        w, h = 9, 4
        size = "%dx%d" % (w, h)
        self.put("a.yuv", pattern(frame_bytes("yuv420p", w, h), 7))
        # Where R, G and B sit in each 8-bit layout: the PNG holds exactly those bytes.
        for fmt, bpp, r, g, b in (("bgr24", 3, 2, 1, 0), ("bgr0", 4, 2, 1, 0), ("0rgb", 4, 1, 2, 3),
                                  ("rgb0", 4, 0, 1, 2), ("0bgr", 4, 3, 2, 1)):
            with self.subTest(fmt=fmt):
                self.run_tool("convert", "--from", "yuv420p", "--size", size, "--to", fmt, "a.yuv", "out.raw")
                self.run_tool("convert", "--from", "yuv420p", "--size", size, "--to", fmt, "a.yuv", "out.png")
                raw = self.get("out.raw")
                expected = b"".join(bytes((raw[i + r], raw[i + g], raw[i + b])) for i in range(0, len(raw), bpp))
                self.assertEqual(read_png_rgb(self.get("out.png")), (w, h, expected))
        # 16-bit layouts are written as the library widens them.
        for fmt in ("rgb555le", "rgb565le"):
            with self.subTest(fmt=fmt):
                self.run_tool("convert", "--from", "yuv420p", "--size", size, "--to", fmt, "a.yuv", "out.png")
                self.run_tool("convert", "--from", "yuv420p", "--size", size, "--to", fmt, "a.yuv", "out.raw")
                self.run_tool("convert", "--from", fmt, "--size", size, "--to", "bgr0", "out.raw", "wide.bgr0")
                wide = self.get("wide.bgr0")
                expected = b"".join(bytes((wide[i + 2], wide[i + 1], wide[i])) for i in range(0, len(wide), 4))
                self.assertEqual(read_png_rgb(self.get("out.png"))[2], expected)
        # A PNG to a PNG of a 16-bit layout: two steps there, the widening on writing.
        rgb = pattern(w * h * 3, 8)
        self.put("in.png", make_png(w, h, 2, 8, [rgb[i * w * 3:(i + 1) * w * 3] for i in range(h)]))
        r = self.run_tool("convert", "--to", "rgb565", "in.png", "out.png")
        self.assertIn(b"through yuv420p", r.stderr)
        self.assertEqual(read_png_rgb(self.get("out.png"))[:2], (w, h))

    def test_y4m_header_and_frame_lines_pass_through(self):
        w, h = 11, 7
        frames = [pattern(frame_bytes("yuv420p", w, h), 10 + i) for i in range(3)]
        header = "F30000:1001 It A10:11 C420mpeg2 XCOLORRANGE=LIMITED"
        self.put("a.y4m", y4m(w, h, frames, header, frame_line=b"FRAME Xn=1"))
        self.run_tool("convert", "--to", "yv12", "a.y4m", "b.y4m")
        line, got = y4m_frames(self.get("b.y4m"))
        self.assertEqual(line, "YUV4MPEG2 W11 H7 F30000:1001 It A10:11 C420mpeg2 XCOLORRANGE=LIMITED")
        self.assertEqual(got, [(b"FRAME Xn=1", f) for f in frames])  # y4m holds Y, U, V always
        # A raw yv12 output holds the planes Y, V, U.
        self.run_tool("convert", "--to", "yv12", "a.y4m", "b.yuv")
        self.assertEqual(self.get("b.yuv"), swap_chroma(b"".join(frames), w, h))
        # Unknown interlacing stays unknown.
        self.put("q.y4m", y4m(w, h, frames[:1], "F25:1 I? A0:0 C420"))
        self.run_tool("resize", "--size", "5x3", "q.y4m", "r.y4m")
        self.assertEqual(y4m_frames(self.get("r.y4m"))[0], "YUV4MPEG2 W5 H3 F25:1 I? A0:0 C420")
        self.assertIn("interlacing: unknown\n", self.run_tool("info", "q.y4m").stdout.decode())
        # A y4m without a C field is 4:2:0 and is written with C420jpeg; no frame rate: 25.
        self.put("c.y4m", b"YUV4MPEG2 W11 H7\n" + b"".join(b"FRAME\n" + f for f in frames))
        self.run_tool("convert", "--to", "yuv420p", "c.y4m", "d.y4m")
        self.assertEqual(y4m_frames(self.get("d.y4m"))[0], "YUV4MPEG2 W11 H7 F25:1 Ip A0:0 C420jpeg")

    def test_y4m_output_from_raw_and_png_input(self):
        w, h = 8, 6
        raw = pattern(frame_bytes("yuv420p", w, h) * 2, 11)
        self.put("a.yuv", raw)
        self.run_tool("convert", "--from", "yuv420p", "--size", "8x6", "--to", "yuv420p", "a.yuv", "a.y4m")
        line, frames = y4m_frames(self.get("a.y4m"))
        self.assertEqual(line, "YUV4MPEG2 W8 H6 F25:1 Ip A0:0 C420jpeg")
        self.assertEqual(b"".join(f for _, f in frames), raw)

    def test_standard_input_and_output(self):
        w, h = 10, 6
        frames = [pattern(frame_bytes("yuv420p", w, h), 20 + i) for i in range(2)]
        stream = y4m(w, h, frames)
        self.put("a.y4m", stream)
        # y4m in (found by its signature), y4m out for a planar format, raw otherwise.
        out = self.run_tool("convert", "--to", "yv12", "-", "-", stdin=stream).stdout
        self.assertEqual(out, stream)
        out = self.run_tool("convert", "--to", "bgr24", "-", "-", stdin=stream).stdout
        self.run_tool("convert", "--to", "bgr24", "a.y4m", "a.bgr")
        self.assertEqual(out, self.get("a.bgr"))
        # Raw in and out.
        out = self.run_tool("convert", "--from", "bgr24", "--size", "10x6", "--to", "yuv420p", "-", "-",
                            stdin=self.get("a.bgr")).stdout
        self.run_tool("convert", "--from", "bgr24", "--size", "10x6", "--to", "yuv420p", "a.bgr", "b.yuv")
        self.assertEqual(out, self.get("b.yuv"))
        # A y4m stream in a file not named .y4m is found by its signature too.
        self.put("stream.dat", stream)
        self.run_tool("convert", "--to", "bgr24", "stream.dat", "c.bgr")
        self.assertEqual(self.get("c.bgr"), self.get("a.bgr"))

    def test_replaces_an_existing_output_keeping_its_permissions(self):
        self.put("a.yuv", pattern(frame_bytes("yuv420p", 4, 4), 30))
        self.put("out.bgr", b"old")
        os.chmod(self.path("out.bgr"), 0o640)
        self.run_tool("convert", "--from", "yuv420p", "--size", "4x4", "--to", "bgr24", "a.yuv", "out.bgr")
        self.assertEqual(len(self.get("out.bgr")), 48)
        self.assertEqual(os.stat(self.path("out.bgr")).st_mode & 0o777, 0o640)
        self.assertEqual(self.files(), ["a.yuv", "out.bgr"])

    def test_outputs_through_links_devices_and_pipes(self):
        self.put("a.yuv", pattern(frame_bytes("yuv420p", 4, 4), 31))
        args = ["convert", "--from", "yuv420p", "--size", "4x4", "--to", "bgr24", "a.yuv"]
        self.run_tool(*args, "want.bgr")
        # A link stays a link; the file it names gets the output.
        self.put("target.bgr", b"old")
        os.symlink("target.bgr", self.path("link.bgr"))
        self.run_tool(*args, "link.bgr")
        self.assertTrue(os.path.islink(self.path("link.bgr")))
        self.assertEqual(self.get("target.bgr"), self.get("want.bgr"))
        # A named pipe (as a device) is written as a stream, never replaced by a file.
        os.mkfifo(self.path("pipe"))
        process = subprocess.Popen([TOOL, *args, "pipe"], cwd=self.dir, stderr=subprocess.PIPE)
        with open(self.path("pipe"), "rb") as pipe:
            got = pipe.read()
        self.assertEqual(process.wait(60), 0, process.stderr.read())
        process.stderr.close()
        self.assertEqual(got, self.get("want.bgr"))
        self.assertFalse(os.path.isfile(self.path("pipe")))
        self.assertEqual(self.files(), ["a.yuv", "link.bgr", "pipe", "target.bgr", "want.bgr"])

    def test_threads_give_the_same_bytes(self):
        w, h, n = 33, 17, 23
        self.put("a.y4m", y4m(w, h, [pattern(frame_bytes("yuv420p", w, h), 40 + i) for i in range(n)]))
        for args in (["convert", "--to", "rgb565le"], ["convert", "--to", "yv12"], ["resize", "--size", "20x31"]):
            with self.subTest(args=args):
                outputs = []
                for threads in ("1", "4", "7"):
                    self.run_tool(*args, "--threads", threads, "--quiet", "a.y4m", "out.y4m" if args[0] == "resize" else "out.raw")
                    outputs.append(self.get("out.y4m" if args[0] == "resize" else "out.raw"))
                self.assertEqual(outputs[0], outputs[1])
                self.assertEqual(outputs[0], outputs[2])
                self.assertGreater(len(outputs[0]), n * 100)


# ---- resize --------------------------------------------------------------------------------

class Resize(ToolCase):
    def test_raw_y4m_and_png_of_one_picture_resize_alike(self):
        w, h = 13, 9
        frames = [pattern(frame_bytes("yuv420p", w, h), 50 + i) for i in range(2)]
        self.put("a.y4m", y4m(w, h, frames, "F24:1 Ib A4:3 C420paldv"))
        self.put("a.yuv", b"".join(frames))
        self.put("a.yv12", swap_chroma(b"".join(frames), w, h))
        self.run_tool("resize", "--size", "20x6", "a.y4m", "b.y4m")
        self.run_tool("resize", "--size", "20x6", "--from", "yuv420p", "--in-size", "13x9", "a.yuv", "b.yuv")
        self.run_tool("resize", "--size", "20x6", "--from", "yv12", "--in-size", "13x9", "a.yv12", "b.yv12")
        line, got = y4m_frames(self.get("b.y4m"))
        self.assertEqual(line, "YUV4MPEG2 W20 H6 F24:1 Ib A4:3 C420paldv")
        self.assertEqual(len(got), 2)
        self.assertEqual(b"".join(f for _, f in got), self.get("b.yuv"))
        self.assertEqual(self.get("b.yuv"), swap_chroma(self.get("b.yv12"), 20, 6))
        self.assertEqual(len(self.get("b.yuv")), 2 * frame_bytes("yuv420p", 20, 6))

    def test_packed_rgb_and_png(self):
        w, h = 12, 10
        rgb = pattern(w * h * 3, 60)
        self.put("a.png", make_png(w, h, 2, 8, [rgb[i * w * 3:(i + 1) * w * 3] for i in range(h)]))
        self.put("a.bgr", rgb_to_bgr(rgb))
        self.run_tool("resize", "--size", "7x15", "a.png", "b.png")
        self.run_tool("resize", "--size", "7x15", "--from", "bgr24", "--in-size", "12x10", "a.bgr", "b.bgr")
        pw, ph, pixels = read_png_rgb(self.get("b.png"))
        self.assertEqual((pw, ph), (7, 15))
        self.assertEqual(rgb_to_bgr(pixels), self.get("b.bgr"))
        # bgr0 takes the same passes over the same three channels.
        self.run_tool("convert", "--from", "bgr24", "--size", "12x10", "--to", "bgr0", "a.bgr", "a.bgr0")
        self.run_tool("resize", "--size", "7x15", "--from", "bgr0", "--in-size", "12x10", "a.bgr0", "b.bgr0")
        b0 = self.get("b.bgr0")
        self.assertEqual(len(b0), 7 * 15 * 4)
        self.assertEqual(b"".join(b0[i:i + 3] for i in range(0, len(b0), 4)), self.get("b.bgr"))

    def test_same_size_keeps_the_frames(self):
        frames = [pattern(frame_bytes("yuv420p", 16, 8), 70)]
        self.put("a.y4m", y4m(16, 8, frames))
        self.run_tool("resize", "--size", "16x8", "a.y4m", "b.y4m")
        self.assertEqual(self.get("b.y4m"), self.get("a.y4m"))

    def test_standard_streams_keep_the_container(self):
        frames = [pattern(frame_bytes("yuv420p", 16, 8), 71 + i) for i in range(3)]
        stream = y4m(16, 8, frames)
        self.put("a.y4m", stream)
        out = self.run_tool("resize", "--size", "8x4", "-", "-", stdin=stream).stdout
        self.run_tool("resize", "--size", "8x4", "a.y4m", "b.y4m")
        self.assertEqual(out, self.get("b.y4m"))
        self.assertTrue(out.startswith(b"YUV4MPEG2 W8 H4 "))


# ---- info, help, version, demo -------------------------------------------------------------

class Info(ToolCase):
    def test_reports_each_container(self):
        self.put("a.y4m", y4m(6, 4, [pattern(frame_bytes("yuv420p", 6, 4), i) for i in range(5)],
                               "F30000:1001 It A1:1 C420mpeg2", frame_line=b"FRAME Ip"))
        out = self.run_tool("info", "a.y4m").stdout.decode()
        self.assertEqual(out, "file: a.y4m\ncontainer: y4m (C420mpeg2)\nformat: yuv420p\nsize: 6x4\nframes: 5\n"
                              "frame rate: 30000:1001 (29.97 frames/s)\nsample aspect: 1:1\n"
                              "interlacing: top field first\n")
        self.put("a.raw", bytes(frame_bytes("rgb565le", 6, 4) * 7))
        out = self.run_tool("info", "--from", "rgb565", "--size", "6x4", "a.raw").stdout.decode()
        self.assertEqual(out, "file: a.raw\ncontainer: raw\nformat: rgb565le\nsize: 6x4\nframes: 7\n")
        out = self.run_tool("info", "--from", "rgb565", "--size", "6x4", "-", stdin=self.get("a.raw")).stdout.decode()
        self.assertIn("file: standard input\ncontainer: raw\n", out)
        self.assertIn("frames: 7\n", out)
        self.put("a.png", make_png(3, 2, 0, 8, [b"abc", b"def"]))
        out = self.run_tool("info", "a.png").stdout.decode()
        self.assertEqual(out, "file: a.png\ncontainer: png\nformat: bgr24\nsize: 3x2\nframes: 1\n")

    def test_help_and_version(self):
        out = self.run_tool("--help").stdout.decode()
        for command in ("convert", "resize", "info", "demo"):
            self.assertIn(command, out)
        for command, options in (("convert", ("--to", "--from", "--size", "--flip", "--threads", "--quiet")),
                                 ("resize", ("--size", "--in-size", "--from", "--threads")),
                                 ("info", ("--from", "--size")), ("demo", ("--out",))):
            with self.subTest(command=command):
                out = self.run_tool(command, "--help").stdout.decode()
                for option in options:
                    self.assertIn(option, out)
        self.assertRegex(self.run_tool("--version").stdout.decode(), r"^pimconv \d+\.\d+\.\d+\.\d+\n$")

    def test_demo_writes_every_picture_and_a_contact_sheet(self):
        out = self.run_tool("demo", "--out", "pictures").stdout.decode()
        names = set(os.listdir(self.path("pictures")))
        self.assertIn("source.png", names)
        self.assertIn("contact-sheet.png", names)
        table = out.split("\n\n")[1].splitlines()[1:]  # after the heading, up to the blank line
        rows = [line.split()[0] for line in table]
        self.assertGreater(len(rows), 20)
        for row in rows:
            self.assertIn(row + ".png", names)
        # One cell for the source and each result, six to a row, each at least a 192x144 picture.
        sw, sh, _ = read_png_rgb(self.get("pictures/contact-sheet.png"))
        self.assertGreaterEqual(sw, 6 * 192)
        self.assertGreaterEqual(sh, -(-(len(rows) + 1) // 6) * 144)
        self.assertIn("contact-sheet.png", out)


# ---- errors: message, status, nothing left behind ------------------------------------------

class Errors(ToolCase):
    def check(self, args, status, message, stdin=None, keep=()):
        """Runs a failing command: one line on stderr matching `message`, the exit status, and no
        file in the folder but the inputs (`keep`)."""
        before = self.files()
        r = self.run_tool(*args, stdin=stdin, status=status)
        text = r.stderr.decode()
        self.assertEqual(text.count("\n"), 1, text)
        self.assertRegex(text, "^pimconv: " + message)
        self.assertEqual(self.files(), before)
        for name, data in keep:
            self.assertEqual(self.get(name), data)

    def test_usage_errors(self):
        self.put("a.yuv", bytes(frame_bytes("yuv420p", 4, 4)))
        self.put("a.png", make_png(1, 1, 2, 8, [b"abc"]))
        self.put("a.y4m", y4m(4, 4, [bytes(24)]))
        raw = ["--from", "yuv420p", "--size", "4x4"]
        cases = [
            (["frobnicate"], r"unknown command 'frobnicate'"),
            (["convert", "--bogus", "a.yuv", "b"], r"The following argument was not expected: --bogus"),
            (["convert", "--to", "bgr24"], r"IN is required"),
            (["convert", "--to", "rgb48", *raw, "a.yuv", "b"], r"--to rgb48: unknown format"),
            (["convert", "--to", "bgr24", "--from", "nv12", "--size", "4x4", "a.yuv", "b"], r"--from nv12: unknown format"),
            (["convert", "--to", "bgr24", "--from", "yuv420p", "--size", "0x4", "a.yuv", "b"], r"--size 0x4: a size of zero"),
            (["convert", "--to", "bgr24", "--from", "yuv420p", "--size", "4", "a.yuv", "b"], r"--size 4: not a size"),
            (["convert", "--to", "bgr24", "--from", "yuv420p", "--size", "99999999999x2", "a.yuv", "b"], r"--size 99999999999x2: not a size"),
            (["convert", "--to", "bgr24", "--from", "yuv420p", "--size", "100000x100000", "a.yuv", "b"], r"--size 100000x100000: yuv420p frames of this size are past the library's limits"),
            (["convert", "--to", "bgr24", "--from", "bgr0", "--size", "600000000x1", "a.yuv", "b"], r"--size 600000000x1: bgr0 frames of this size are past"),
            (["convert", "--to", "bgr24", "a.yuv", "b"], r"a.yuv: a raw input needs --from FMT and --size WxH"),
            (["convert", "--to", "bgr24", "--from", "bgr24", "a.y4m", "b"], r"a.y4m: the input is a y4m stream of 4x4 yuv420p; --from bgr24 does not apply"),
            (["convert", "--to", "bgr24", "--size", "8x8", "a.png", "b"], r"a.png: the input is a PNG of 1x1 bgr24; --size 8x8 does not apply"),
            (["convert", *raw, "a.yuv", "b.raw"], r"convert needs --to FMT"),
            (["convert", "--to", "yuv420p", *raw, "a.yuv", "b.png"], r"b.png: a PNG holds RGB pictures; --to yuv420p is not RGB"),
            (["convert", "--to", "bgr24", *raw, "a.yuv", "b.y4m"], r"b.y4m: a y4m stream holds yuv420p or yv12 frames, not bgr24"),
            (["convert", "--to", "yv12", "--flip", "a.y4m", "b.y4m"], r"--flip is for raw packed frames"),
            (["convert", "--to", "bgr24", "--threads", "0", *raw, "a.yuv", "b"], r"--threads: Value 0 not in range"),
            (["resize", "--size", "2x2", "--from", "rgb565le", "--in-size", "4x4", "a.yuv", "b"], r"--from rgb565le: resize takes bgr24, bgr0, yuv420p and yv12 frames\n"),
            (["resize", "--size", "0x2", "a.y4m", "b.y4m"], r"--size 0x2: a size of zero"),
            (["resize", "--size", "50000x50000", "a.png", "b.png"], r"--size 50000x50000: bgr24 frames of this size are past"),
            (["resize", "--size", "2x2", "a.y4m", "b.png"], r"b.png: resize keeps the input's container \(y4m\)"),
            (["resize", "a.y4m", "b.y4m"], r"--size is required"),
            (["info", "a.yuv"], r"a.yuv: a raw input needs --from FMT and --size WxH"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                self.check(args, 2, message)

    def test_input_that_is_also_the_output(self):
        frames = y4m(4, 4, [bytes(range(24))])
        self.put("a.y4m", frames)
        os.mkdir(self.path("sub"))
        os.link(self.path("a.y4m"), self.path("sub/hard.y4m"))
        os.symlink(self.path("a.y4m"), self.path("soft.y4m"))
        for out in ("a.y4m", "./a.y4m", "sub/../a.y4m", self.path("a.y4m"), "sub/hard.y4m", "soft.y4m"):
            for args in (["convert", "--to", "yv12"], ["resize", "--size", "2x2"]):
                with self.subTest(out=out, command=args[0]):
                    self.check([*args, "a.y4m", out], 2, re.escape(out) + r": the output is the input file",
                               keep=[("a.y4m", frames)])

    def test_unreadable_and_malformed_input(self):
        w, h = 6, 4
        each = frame_bytes("yuv420p", w, h)
        frame = pattern(each, 80)
        self.put("short.yuv", frame * 2 + frame[:10])
        self.put("empty.y4m", b"")
        self.put("nowidth.y4m", b"YUV4MPEG2 H4 F25:1\nFRAME\n" + frame)
        self.put("badfield.y4m", b"YUV4MPEG2 W6 H4 Fx:1\nFRAME\n" + frame)
        self.put("c444.y4m", b"YUV4MPEG2 W6 H4 C444\nFRAME\n" + frame)
        self.put("mono.y4m", b"YUV4MPEG2 W6 H4 Cmono\nFRAME\n" + frame)
        self.put("huge.y4m", b"YUV4MPEG2 W100000 H100000\nFRAME\n" + frame)
        self.put("large.y4m", b"YUV4MPEG2 W46000 H46000\nFRAME\n" + frame)  # within the limits
        self.put("zero.y4m", b"YUV4MPEG2 W0 H4\nFRAME\n")
        self.put("long.y4m", b"YUV4MPEG2 W6 H4 X" + b"a" * 5000 + b"\n")
        self.put("cut.y4m", y4m(w, h, [frame, frame[:-1]]))
        self.put("noframe.y4m", y4m(w, h, [frame]) + b"FRAMX\n" + frame)
        self.put("notpng.png", b"\x89PNG\r\n\x1a\nthis is no PNG")
        good_png = make_png(4, 4, 2, 8, [bytes(12)] * 4)
        self.put("cutpng.png", good_png[:-30])
        self.put("hugepng.png", make_png(70000, 40000, 0, 1, [b""]))  # refused from its header
        cases = [
            (["convert", "--from", "yuv420p", "--size", "6x4", "--to", "bgr24", "short.yuv", "o.bgr"],
             r"short.yuv: the size does not divide the file into 6x4 yuv420p frames of 36 bytes: "
             r"the last frame \(frame 3\) has only 10 bytes\n"),
            (["resize", "--from", "yuv420p", "--in-size", "6x4", "--size", "3x2", "short.yuv", "o.yuv"],
             r"short.yuv: the size does not divide the file"),
            (["info", "--from", "yuv420p", "--size", "6x4", "short.yuv"], r"short.yuv: the size does not divide"),
            (["convert", "--to", "bgr24", "empty.y4m", "o"], r"empty.y4m: malformed y4m header: the input is empty"),
            (["convert", "--to", "bgr24", "nowidth.y4m", "o"], r"nowidth.y4m: malformed header: no width \(W\)"),
            (["convert", "--to", "bgr24", "badfield.y4m", "o"], r"badfield.y4m: malformed header: bad field 'Fx:1'"),
            (["convert", "--to", "bgr24", "c444.y4m", "o"], r"c444.y4m: chroma layout C444 is not handled"),
            (["info", "mono.y4m"], r"mono.y4m: chroma layout Cmono is not handled"),
            (["convert", "--to", "bgr24", "huge.y4m", "o"], r"huge.y4m: the y4m header's frame size 100000x100000 is zero or past"),
            (["convert", "--to", "bgr24", "large.y4m", "o"],
             r"large.y4m: frame 1 is cut short: the file holds 42 bytes after its header, a 46000x46000 frame needs 3174000006\n"),
            (["convert", "--to", "bgr24", "zero.y4m", "o"], r"zero.y4m: the y4m header's frame size 0x4"),
            (["info", "long.y4m"], r"long.y4m: malformed stream: a y4m header longer than 4096 bytes"),
            (["convert", "--to", "bgr24", "cut.y4m", "o"], r"cut.y4m: frame 2 is cut short: 35 of 36 bytes"),
            (["resize", "--size", "2x2", "cut.y4m", "o.y4m"], r"cut.y4m: frame 2 is cut short"),
            (["info", "cut.y4m"], r"cut.y4m: frame 2 is cut short"),
            (["convert", "--to", "bgr24", "noframe.y4m", "o"], r"noframe.y4m: frame 2: malformed stream: a frame does not start with FRAME"),
            (["convert", "notpng.png", "o.png"], r"notpng.png: cannot read the PNG: "),
            (["convert", "--to", "bgr24", "cutpng.png", "o"], r"cutpng.png: cannot read the PNG: "),
            (["info", "hugepng.png"], r"hugepng.png: cannot read the PNG: a picture of 70000x40000 pixels is past the limits"),
            (["convert", "--to", "bgr24", "missing.y4m", "o"], r"missing.y4m: No such file or directory"),
            (["convert", "--to", "bgr24", "cut.y4m", "nodir/o"], r"nodir/o: cannot create a file in nodir"),
            (["convert", "--to", "bgr24", "--from", "yuv420p", "--size", "6x4", ".", "o"], r"\.: is a directory"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                self.check(args, 1, message)
        # The same problems on standard input.
        self.check(["convert", "--to", "bgr24", "--from", "yuv420p", "--size", "6x4", "-", "o.bgr"], 1,
                   r"standard input: the size does not divide the file into 6x4 yuv420p frames of 36 bytes: "
                   r"the last frame \(frame 3\) has only 10 bytes", stdin=self.get("short.yuv"))
        self.check(["convert", "--to", "bgr24", "-", "o.bgr"], 1, r"standard input: frame 2 is cut short",
                   stdin=self.get("cut.y4m"))
        self.check(["convert", "--to", "bgr24", "-", "o.bgr"], 1, r"standard input: chroma layout C444",
                   stdin=self.get("c444.y4m"))

    def test_a_png_holds_one_picture(self):
        self.put("two.y4m", y4m(4, 4, [bytes(24), bytes(24)]))
        self.put("two.yuv", bytes(48))
        self.put("none.yuv", b"")
        self.check(["convert", "two.y4m", "o.png"], 1, r"o.png: a PNG holds one picture, and the input has 2 frames")
        self.check(["convert", "-", "o.png"], 1, r"o.png: a PNG holds one picture, and the input has more frames",
                   stdin=self.get("two.y4m"))
        self.check(["convert", "--from", "yuv420p", "--size", "4x4", "two.yuv", "o.png"], 1,
                   r"o.png: a PNG holds one picture, and the input has 2 frames")
        self.check(["convert", "--from", "yuv420p", "--size", "4x4", "none.yuv", "o.png"], 1,
                   r"o.png: the input has no frame to write")

    def test_a_failed_run_leaves_an_existing_output_alone(self):
        self.put("cut.y4m", y4m(4, 4, [bytes(24), bytes(23)]))
        self.put("o.bgr", b"precious")
        self.check(["convert", "--to", "bgr24", "cut.y4m", "o.bgr"], 1, r"cut.y4m: frame 2 is cut short",
                   keep=[("o.bgr", b"precious")])
        self.check(["convert", "--to", "bgr24", "--threads", "3", "cut.y4m", "o.bgr"], 1, r"cut.y4m: frame 2 is cut short",
                   keep=[("o.bgr", b"precious")])

    def test_no_space_left(self):
        if not os.path.exists("/dev/full"):
            self.fail("/dev/full is needed")
        self.put("a.y4m", y4m(4, 4, [bytes(24)]))
        with open("/dev/full", "wb") as full:
            r = subprocess.run([TOOL, "convert", "--to", "bgr24", "a.y4m", "-"], stdout=full,
                               stderr=subprocess.PIPE, cwd=self.dir)
        self.assertEqual(r.returncode, 1)
        self.assertRegex(r.stderr.decode(), r"^pimconv: standard output: No space left on device\n$")


# ---- interrupted runs ----------------------------------------------------------------------

class Interrupted(ToolCase):
    def interrupt(self, sig, existing=None):
        """Starts a conversion reading a slow pipe, waits until its temporary output exists, sends
        `sig`: the run ends by the signal and no output (or only the old one) is left."""
        w, h = 16, 16
        if existing is not None:
            self.put("out.y4m", existing)
        process = subprocess.Popen([TOOL, "convert", "--to", "yv12", "--threads", "2", "-", "out.y4m"],
                                   stdin=subprocess.PIPE, stderr=subprocess.PIPE, cwd=self.dir)
        process.stdin.write(y4m(w, h, [pattern(frame_bytes("yuv420p", w, h), 90)] * 3))
        process.stdin.flush()
        deadline = time.time() + 30
        while not [f for f in self.files() if f.startswith(".out.y4m.")]:
            self.assertLess(time.time(), deadline, "no temporary output appeared")
            if process.poll() is not None:
                self.fail("pimconv ended early: " + process.stderr.read().decode())
            time.sleep(0.02)
        time.sleep(0.2)  # the frames written so far reach the temporary file
        process.send_signal(sig)
        process.wait(30)
        process.stdin.close()
        process.stderr.close()
        self.assertEqual(process.returncode, -sig)
        self.assertEqual(self.files(), [] if existing is None else ["out.y4m"])
        if existing is not None:
            self.assertEqual(self.get("out.y4m"), existing)

    def test_sigint_leaves_no_output(self):
        self.interrupt(signal.SIGINT)

    def test_sigterm_leaves_no_output(self):
        self.interrupt(signal.SIGTERM)

    def test_sigint_leaves_an_existing_output_alone(self):
        self.interrupt(signal.SIGINT, existing=b"an older file")

    def test_closed_input_midway_is_a_cut_frame(self):
        process = subprocess.Popen([TOOL, "convert", "--to", "yv12", "-", "out.y4m"], stdin=subprocess.PIPE,
                                   stderr=subprocess.PIPE, cwd=self.dir)
        _, err = process.communicate(y4m(8, 8, [bytes(96)]) + b"FRAME\n" + bytes(50), timeout=60)
        self.assertEqual(process.returncode, 1)
        self.assertEqual(err.decode(), "pimconv: standard input: frame 2 is cut short: 50 of 96 bytes\n")
        self.assertEqual(self.files(), [])


# ---- progress ------------------------------------------------------------------------------

class Progress(ToolCase):
    def run_slowly(self, *extra, terminal=True):
        """Feeds 30 frames over about 1.5 s; returns what reached standard error."""
        master, slave = pty.openpty() if terminal else os.pipe()[::-1]
        process = subprocess.Popen([TOOL, "convert", "--to", "bgr24", *extra, "-", "out.bgr"],
                                   stdin=subprocess.PIPE, stderr=slave, cwd=self.dir)
        os.close(slave)
        frame = bytes(frame_bytes("yuv420p", 8, 8))
        process.stdin.write(b"YUV4MPEG2 W8 H8 F25:1\n")
        err = b""
        for _ in range(30):
            process.stdin.write(b"FRAME\n" + frame)
            process.stdin.flush()
            time.sleep(0.05)
            while select.select([master], [], [], 0)[0]:
                err += os.read(master, 4096)
        process.stdin.close()
        process.wait(30)
        while True:
            try:
                chunk = os.read(master, 4096) if select.select([master], [], [], 0.2)[0] else b""
            except OSError:
                chunk = b""
            if not chunk:
                break
            err += chunk
        os.close(master)
        self.assertEqual(process.returncode, 0)
        self.assertEqual(len(self.get("out.bgr")), 30 * 8 * 8 * 3)
        return err.decode()

    def test_a_terminal_sees_frames_and_speed(self):
        err = self.run_slowly()
        self.assertRegex(err, r"\rpimconv: \d+ frames, [\d.]+ frames/s")
        self.assertRegex(err, r"pimconv: 30 frames, [\d.]+ frames/s *\r?\n$")

    def test_quiet_or_no_terminal_sees_nothing(self):
        self.assertEqual(self.run_slowly("--quiet"), "")
        self.assertEqual(self.run_slowly(terminal=False), "")


# ---- ffmpeg --------------------------------------------------------------------------------

def ffmpeg(*args, stdin=None):
    return subprocess.run(["ffmpeg", "-v", "error", "-nostdin", *args], input=stdin, capture_output=True,
                          check=True, timeout=120).stdout


def probe(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                          "stream=width,height,nb_read_frames,pix_fmt", "-of", "default=nw=1", path],
                         capture_output=True, check=True, timeout=120).stdout.decode()
    return dict(line.split("=", 1) for line in out.split())


class Ffmpeg(ToolCase):
    SOURCE = ["-f", "lavfi", "-i", "testsrc2=size=352x288:rate=25", "-frames:v", "10"]

    def pipe(self, *args):
        """ffmpeg's y4m test stream piped through pimconv; returns pimconv's standard output."""
        producer = subprocess.Popen(["ffmpeg", "-v", "error", "-nostdin", *self.SOURCE, "-f", "yuv4mpegpipe", "-"],
                                    stdout=subprocess.PIPE)
        result = subprocess.run([TOOL, *args, "-", "-"], stdin=producer.stdout, capture_output=True, timeout=120)
        producer.stdout.close()
        self.assertEqual(producer.wait(60), 0)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        return result.stdout

    def test_resize_a_piped_stream_and_ffmpeg_reads_it_back(self):
        self.put("small.y4m", self.pipe("resize", "--size", "176x144"))
        self.assertEqual(probe(self.path("small.y4m")),
                         {"width": "176", "height": "144", "pix_fmt": "yuv420p", "nb_read_frames": "10"})
        self.put("odd.y4m", self.pipe("resize", "--size", "321x243", "--threads", "3"))
        self.assertEqual(probe(self.path("odd.y4m"))["nb_read_frames"], "10")
        self.assertEqual(probe(self.path("odd.y4m"))["width"], "321")

    def test_convert_a_piped_stream_to_bgr24_close_to_ffmpeg(self):
        ours = self.pipe("convert", "--to", "bgr24")
        self.assertEqual(len(ours), 10 * 352 * 288 * 3)
        source = ffmpeg(*self.SOURCE, "-f", "yuv4mpegpipe", "-")
        self.put("src.y4m", source)
        theirs = ffmpeg("-i", self.path("src.y4m"), "-pix_fmt", "bgr24", "-f", "rawvideo", "-")
        self.assertGreater(psnr(ours, theirs), 35)
        # yv12 out of a y4m stream stays a y4m stream that ffmpeg reads.
        self.put("yv12.y4m", self.pipe("convert", "--to", "yv12"))
        self.assertEqual(self.get("yv12.y4m"), source)
        self.assertEqual(probe(self.path("yv12.y4m"))["nb_read_frames"], "10")

    def test_ffmpeg_bgr0_to_yuv420p_and_back(self):
        self.put("src.bgr0", ffmpeg(*self.SOURCE, "-pix_fmt", "bgr0", "-f", "rawvideo", "-"))
        size = ["--size", "352x288"]
        self.run_tool("convert", "--from", "bgr0", *size, "--to", "yuv420p", "src.bgr0", "ours.yuv")
        self.run_tool("convert", "--from", "yuv420p", *size, "--to", "bgr0", "ours.yuv", "back.bgr0")
        src, back = self.get("src.bgr0"), self.get("back.bgr0")
        self.assertEqual(len(back), len(src))
        colour = lambda b: bytes(b[i] for i in range(len(b)) if i % 4 != 3)
        self.assertGreater(psnr(colour(src), colour(back)), 30)
        # Our yuv420p as ffmpeg makes it from the same frames.
        theirs = ffmpeg("-f", "rawvideo", "-pix_fmt", "bgr0", "-s", "352x288", "-i", self.path("src.bgr0"),
                        "-pix_fmt", "yuv420p", "-f", "rawvideo", "-")
        self.assertGreater(psnr(self.get("ours.yuv"), theirs), 35)
        # And ffmpeg reads what we wrote.
        self.put("ours.y4m", b"")
        os.remove(self.path("ours.y4m"))
        self.run_tool("convert", "--from", "yuv420p", *size, "--to", "yuv420p", "ours.yuv", "ours.y4m")
        self.assertEqual(probe(self.path("ours.y4m"))["nb_read_frames"], "10")


if __name__ == "__main__":
    unittest.main()
