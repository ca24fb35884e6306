// pimconv: the command-line face of the library.
#include <cstdio>
#include <cstring>
#include <string>

#include "demo.h"

namespace {

int Usage(std::FILE* to) {
  std::fprintf(to,
               "usage: pimconv demo [--out DIR]\n"
               "  demo   run the built-in test picture through every converter, write PNGs\n"
               "         into DIR (default: pimconv-demo) and print a table of the results\n");
  return to == stdout ? 0 : 2;
}

int Demo(int argc, char** argv) {
  std::string out = "pimconv-demo";
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      out = argv[++i];
    } else {
      std::fprintf(stderr, "pimconv demo: unexpected argument '%s'\n", argv[i]);
      return 2;
    }
  }
  return pimconv::tool::RunDemo(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage(stderr);
  const std::string command = argv[1];
  if (command == "demo") return Demo(argc - 2, argv + 2);
  if (command == "help" || command == "--help" || command == "-h") return Usage(stdout);
  std::fprintf(stderr, "pimconv: unknown command '%s' (try 'pimconv help')\n", command.c_str());
  return 2;
}
