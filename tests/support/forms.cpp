/*
 * Maps a lane form's name to a processor check; a name no branch matches, such as Avx2Vec off x86,
 * gives false.
 */
#include "support/forms.h"

namespace pimconv::test {

bool FormRunsHere(const std::string& name) {
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__i386__) || defined(__x86_64__))
  if (name == "Avx2Vec") return __builtin_cpu_supports("avx2");
  if (name == "Sse2Vec") return __builtin_cpu_supports("sse2");
  if (name == "MmxVec") return __builtin_cpu_supports("mmx");
#endif
  return name == "exported" || name == "PortableVec";
}

}  // namespace pimconv::test
