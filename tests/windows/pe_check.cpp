// Reads a built pimConv.dll and checks what a host sees of it without running it: the file name
// in the export directory, the exported ordinals and names, the DLLs it imports from, and the
// version resource. Usage: pe_check DLL EXPECTED_EXPORTS VERSION
// EXPECTED_EXPORTS has one line per export: the ordinal, then its name if it has one.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frame/converters.h"

namespace {

// Counts failed checks. Checking goes on after a failure, so one run can report several, and main
// turns a nonzero count into exit code 1.
int g_failures = 0;

// Returns void so that a void check can write "return Fail(...)" to report and stop in one
// statement.
void Fail(const std::string& what) {
  std::fprintf(stderr, "FAIL: %s\n", what.c_str());
  ++g_failures;
}

// Holds the whole file in memory and reads it by file offset. ParseHeaders must succeed first:
// until then the section table is empty and Offset finds nothing.
class Image {
 public:
  explicit Image(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  // Little-endian: the bytes 4D 5A read as 0x5A4D. A read past the end gives 0, so a truncated
  // file ends in a failed check instead of an access outside the vector.
  uint32_t U16(size_t at) const { return Has(at, 2) ? bytes_[at] | bytes_[at + 1] << 8 : 0; }
  uint32_t U32(size_t at) const { return Has(at, 4) ? U16(at) | U16(at + 2) << 16 : 0; }
  // Compares n with the bytes left instead of adding it to at, because at + n could wrap around
  // for a huge offset.
  bool Has(size_t at, size_t n) const { return at <= bytes_.size() && n <= bytes_.size() - at; }

  std::string Ascii(size_t at) const {
    std::string s;
    while (Has(at, 1) && bytes_[at] != 0) s += static_cast<char>(bytes_[at++]);
    return s;
  }

  // File offset of a relative virtual address, through the section table.
  std::optional<size_t> Offset(uint32_t rva) const {
    for (const Section& s : sections_) {
      // The first test keeps the subtraction from wrapping below zero. With a section at address
      // 0x2000 and raw data at 0x600, address 0x2010 maps to file offset 0x610.
      if (rva >= s.rva && rva - s.rva < std::max(s.virtualSize, s.rawSize)) {
        return s.rawOffset + (rva - s.rva);
      }
    }
    return std::nullopt;
  }

  // Returns false at the first signature that does not match. The machine type is only stored
  // here; main checks it separately.
  bool ParseHeaders() {
    if (U16(0) != 0x5A4D) return false;  // "MZ"
    const size_t pe = U32(0x3C);
    if (U32(pe) != 0x4550) return false;  // "PE\0\0"
    // The COFF header follows the 4-byte signature: machine at +4, section count at +6, optional
    // header size at +20. The optional header itself starts at +24.
    machine_ = U16(pe + 4);
    const uint32_t sectionCount = U16(pe + 6);
    const uint32_t optionalSize = U16(pe + 20);
    const size_t optional = pe + 24;
    if (U16(optional) != 0x10B) return false;  // PE32, a 32-bit image
    // The directories start 96 bytes into a PE32 optional header. A 64-bit image has them
    // elsewhere, which is why the magic is tested first.
    const size_t directories = optional + 96;
    // Entries 0, 1 and 2 are the export, import and resource directories. Each entry is an address
    // and a size, 8 bytes together; just the address is kept.
    for (int i = 0; i < 3; ++i) directory_[i] = U32(directories + 8 * i);
    // Section headers are 40 bytes each and start where the optional header ends, so its size is
    // taken from the file and not assumed.
    for (size_t s = optional + optionalSize, i = 0; i < sectionCount; ++i, s += 40) {
      sections_.push_back({U32(s + 8), U32(s + 12), U32(s + 16), U32(s + 20)});
    }
    return true;
  }

  uint32_t machine() const { return machine_; }
  uint32_t Directory(int index) const { return directory_[index]; }

 private:
  struct Section {
    uint32_t virtualSize, rva, rawSize, rawOffset;
  };
  std::vector<uint8_t> bytes_;
  std::vector<Section> sections_;
  uint32_t directory_[3] = {};
  uint32_t machine_ = 0;
};

std::string Lower(std::string s) {
  // The parameter is unsigned char because tolower is undefined for negative values, which a plain
  // char can hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Builds one map of what the DLL exports and one of what it should export, then compares them in
// both directions, so missing, misnamed and extra ordinals are reported.
void CheckExports(const Image& image, const std::string& expectedPath) {
  const auto dir = image.Offset(image.Directory(0));
  if (!dir) return Fail("no export directory");
  const auto nameAt = image.Offset(image.U32(*dir + 12));
  const std::string fileName = nameAt ? image.Ascii(*nameAt) : "";
  if (fileName != "pimConv.dll") Fail("export directory names the file '" + fileName + "'");

  const uint32_t base = image.U32(*dir + 16);
  const uint32_t functions = image.U32(*dir + 20);
  const uint32_t names = image.U32(*dir + 24);
  std::map<uint32_t, std::string> actual;  // ordinal -> name ("" for none)
  if (const auto table = image.Offset(image.U32(*dir + 28))) {
    for (uint32_t i = 0; i < functions; ++i) {
      // A zero address is a gap in the ordinal range, not an export. With base 101, slot 2 is
      // ordinal 103.
      if (image.U32(*table + 4 * i) != 0) actual[base + i] = "";
    }
  }
  const auto namePointers = image.Offset(image.U32(*dir + 32));
  const auto nameOrdinals = image.Offset(image.U32(*dir + 36));
  for (uint32_t i = 0; namePointers && nameOrdinals && i < names; ++i) {
    const auto at = image.Offset(image.U32(*namePointers + 4 * i));
    // The name's ordinal entry is an index into the function table without the base, so the base
    // is added: base 1 and index 100 name ordinal 101.
    actual[base + image.U16(*nameOrdinals + 2 * i)] = at ? image.Ascii(*at) : "?";
  }

  std::map<uint32_t, std::string> expected;
  std::ifstream in(expectedPath);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    uint32_t ordinal = 0;
    std::string name;
    // A line that does not start with a number is skipped. An ordinal alone leaves the name empty,
    // which means exported without a name.
    if (fields >> ordinal) {
      fields >> name;
      expected[ordinal] = name;
    }
  }
  // Has to come before the converters are added; after that the map would no longer be empty and
  // an unreadable list would go unnoticed.
  if (expected.empty()) Fail("no expected exports read from " + expectedPath);
  // The converters: by ordinal alone.
#define PIMCONV_EXPECT_CONVERTER(ordinal, name, args, family) expected[ordinal] = "";
  PIMCONV_CONVERTERS(PIMCONV_EXPECT_CONVERTER)
#undef PIMCONV_EXPECT_CONVERTER

  for (const auto& [ordinal, name] : expected) {
    const auto it = actual.find(ordinal);
    if (it == actual.end()) {
      Fail("ordinal " + std::to_string(ordinal) + " is not exported");
    } else if (it->second != name) {
      Fail("ordinal " + std::to_string(ordinal) + " carries the name '" + it->second +
           "', expected '" + name + "'");
    }
  }
  for (const auto& [ordinal, name] : actual) {
    if (!expected.count(ordinal)) {
      Fail("unexpected export: ordinal " + std::to_string(ordinal) + " '" + name + "'");
    }
  }
}

void CheckImports(const Image& image) {
  // Lower case, because each import is lowered before the lookup: KERNEL32.dll matches
  // kernel32.dll.
  const std::set<std::string> system = {"kernel32.dll", "msvcrt.dll"};
  const auto dir = image.Offset(image.Directory(1));
  if (!dir) return Fail("no import directory");
  // Import descriptors are 20 bytes with the DLL name's address at +12. A zero there ends the
  // table, and so does the end of the file, where U32 gives 0.
  for (size_t entry = *dir; image.U32(entry + 12) != 0; entry += 20) {
    const auto at = image.Offset(image.U32(entry + 12));
    const std::string dll = at ? image.Ascii(*at) : "?";
    if (!system.count(Lower(dll))) Fail("imports from " + dll);
  }
}

// One node of the version resource's tree: its key, its value's bytes and its children.
struct VersionNode {
  std::u16string key;
  // A file offset and a size in bytes; the value itself stays in the image.
  size_t value = 0, valueBytes = 0;
  bool text = false;
  std::vector<VersionNode> children;
};

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8. It works on file offsets, so the
// resource has to start on such a multiple.
size_t Align4(size_t at) { return (at + 3) & ~size_t{3}; }

// Reads a node from its length, value length and type words, then its key, value and children,
// calling itself for each child with this node's end as the limit.
std::optional<VersionNode> ReadVersionNode(const Image& image, size_t at, size_t end) {
  const size_t length = image.U16(at);
  // The three header words take 6 bytes. Refusing a shorter length also guarantees that the child
  // loop moves forward.
  if (length < 6 || at + length > end) return std::nullopt;
  VersionNode node;
  const size_t valueLength = image.U16(at + 2);
  node.text = image.U16(at + 4) == 1;
  size_t p = at + 6;
  while (p + 2 <= at + length && image.U16(p) != 0) {
    node.key += static_cast<char16_t>(image.U16(p));
    p += 2;
  }
  // Steps over the key's terminator, then the padding. For VS_VERSION_INFO, 6 + 30 + 2 = 38 bytes,
  // so the value starts at 40.
  p = Align4(p + 2);
  node.value = p;
  // Text values give their length in 16-bit units, binary ones in bytes.
  node.valueBytes = node.text ? 2 * valueLength : valueLength;
  for (p = Align4(p + node.valueBytes); p + 6 <= at + length;) {
    const auto child = ReadVersionNode(image, p, at + length);
    // An unreadable child ends the list, but the children already read are kept.
    if (!child) break;
    node.children.push_back(*child);
    p = Align4(p + image.U16(p));
  }
  return node;
}

// Keeps the low byte of each 16-bit unit, which is enough for ASCII text, and stops at the
// terminator or after the given bytes.
std::string Narrow(const Image& image, size_t at, size_t bytes) {
  std::string s;
  for (size_t i = 0; i + 2 <= bytes && image.U16(at + i) != 0; i += 2) {
    s += static_cast<char>(image.U16(at + i));
  }
  return s;
}

// The data of the first resource of a type, through the three directory levels.
std::optional<std::pair<size_t, size_t>> FindResource(const Image& image, uint32_t type) {
  const auto root = image.Offset(image.Directory(2));
  if (!root) return std::nullopt;
  size_t dir = *root;
  for (int level = 0; level < 3; ++level) {
    // Named entries and numbered entries are counted separately but stored in one array, which
    // starts 16 bytes into the directory.
    const uint32_t count = image.U16(dir + 12) + image.U16(dir + 14);
    std::optional<uint32_t> next;
    for (uint32_t i = 0; i < count && !next; ++i) {
      const size_t entry = dir + 16 + 8 * i;
      // Only the top level is matched by type. Below it, at the name and language levels, the
      // first entry is taken.
      if (level == 0 && image.U32(entry) != type) continue;
      next = image.U32(entry + 4);
    }
    if (!next) return std::nullopt;
    if (level < 2) {
      // The high bit marks an offset to a further directory. Offsets count from the resource root,
      // not from the current directory.
      if (!(*next & 0x80000000u)) return std::nullopt;
      dir = *root + (*next & 0x7FFFFFFFu);
    } else {
      // The data entry holds an address and a size. Unlike the offsets above, the address is
      // relative to the image and must go through the section table.
      const size_t data = *root + *next;
      const auto at = image.Offset(image.U32(data));
      if (!at) return std::nullopt;
      return std::make_pair(*at, static_cast<size_t>(image.U32(data + 4)));
    }
  }
  return std::nullopt;
}

void CheckVersion(const Image& image, const std::string& version) {
  constexpr uint32_t kVersionType = 16;
  const auto resource = FindResource(image, kVersionType);
  if (!resource) return Fail("no version resource");
  const auto root = ReadVersionNode(image, resource->first, resource->first + resource->second);
  if (!root || root->key != u"VS_VERSION_INFO") return Fail("version resource unreadable");

  unsigned v[4] = {};
  std::sscanf(version.c_str(), "%u.%u.%u.%u", &v[0], &v[1], &v[2], &v[3]);
  const uint32_t high = v[0] << 16 | v[1], low = v[2] << 16 | v[3];
  const size_t fixed = root->value;
  // The fixed part is 52 bytes and begins with this signature; file version is at +8 and +12,
  // product version at +16 and +20.
  if (root->valueBytes < 52 || image.U32(fixed) != 0xFEEF04BDu) {
    Fail("version resource has no fixed part");
  } else {
    if (image.U32(fixed + 8) != high || image.U32(fixed + 12) != low) Fail("file version");
    if (image.U32(fixed + 16) != high || image.U32(fixed + 20) != low) Fail("product version");
  }

  std::map<std::string, std::string> strings;
  for (const VersionNode& info : root->children) {
    if (info.key != u"StringFileInfo") continue;
    for (const VersionNode& table : info.children) {
      for (const VersionNode& s : table.children) {
        // Strings of all tables land in one map, so a later table replaces an equal key of an
        // earlier one.
        strings[std::string(s.key.begin(), s.key.end())] = Narrow(image, s.value, s.valueBytes);
      }
    }
  }
  const std::map<std::string, std::string> expected = {
      {"FileVersion", version},         {"ProductVersion", version},
      {"OriginalFilename", "pimConv.dll"}, {"InternalName", "PimConv"},
      {"ProductName", "PimConv"}};
  for (const auto& [key, value] : expected) {
    // Indexing creates an empty string for a missing key, so an absent entry is reported as ''.
    if (strings[key] != value) Fail(key + " is '" + strings[key] + "', expected '" + value + "'");
  }
  if (strings["FileDescription"].empty()) Fail("no FileDescription");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: pe_check DLL EXPECTED_EXPORTS VERSION\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  Image image(std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {}));
  // A file that cannot be opened yields no bytes and fails here too, at the first signature.
  if (!image.ParseHeaders()) {
    std::fprintf(stderr, "FAIL: %s is not a 32-bit PE image\n", argv[1]);
    return 1;
  }
  if (image.machine() != 0x14C) Fail("not an x86 image");
  CheckExports(image, argv[2]);
  CheckImports(image);
  CheckVersion(image, argv[3]);
  if (g_failures == 0) std::printf("pimConv.dll: exports, imports and version as expected\n");
  return g_failures == 0 ? 0 : 1;
}
