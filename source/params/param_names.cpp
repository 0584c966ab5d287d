// Reading and freeing arrays of parameter names.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "arith/report.h"
#include "hedrona/params.h"

namespace {

constexpr int kLineBuffer = 1024;  // a piece of a line and its terminator
constexpr int kNameLimit = 31;

char *copy_word(const char *start, size_t length) {
  // Longer names are cut to kNameLimit characters: a 40-character word keeps its first 31, plus
  // the terminator.
  if (length > kNameLimit) length = kNameLimit;
  char *name = (char *)malloc(length + 1);
  if (!name) return nullptr;
  memcpy(name, start, length);
  name[length] = '\0';
  return name;
}

bool word_end(char c) { return c == ' ' || c == '\n' || c == '\0'; }

}  // namespace

char **Read_ParamNames(FILE *in, int m) {
  if (m < 0) m = 0;
  char line[kLineBuffer];
  bool found = false;
  if (in) {
    // Lines starting with '#' and blank lines are skipped; the first other line holds the names,
    // and a null or exhausted stream leaves every name to the default below.
    while (fgets(line, kLineBuffer, in)) {
      if (line[0] != '#' && line[0] != '\n') {
        found = true;
        break;
      }
    }
  }
  // One slot at least, so that m = 0 still gives an array.
  char **names = (char **)calloc(m > 0 ? (size_t)m : 1, sizeof(char *));
  if (!names) {
    out_of_memory("Read_ParamNames");
    return nullptr;
  }
  int i = 0;
  if (found) {
    const char *c = line;
    for (; i < m; i++) {
      while (*c == ' ') c++;
      // Words are split on spaces; the line may end before m words, and the remaining slots take
      // default names.
      if (*c == '\n' || *c == '\0') break;
      const char *start = c;
      while (!word_end(*c)) c++;
      names[i] = copy_word(start, (size_t)(c - start));
      if (!names[i]) {
        out_of_memory("Read_ParamNames");
        // Only the i names already made are freed, along with the array.
        Free_ParamNames(names, i);
        return nullptr;
      }
    }
  }
  // Each slot still unnamed gets a one-character name computed from its index.
  for (; i < m; i++) {
    names[i] = (char *)malloc(2);
    if (!names[i]) {
      out_of_memory("Read_ParamNames");
      Free_ParamNames(names, i);
      return nullptr;
    }
    names[i][0] = (char)(80 + i);
    names[i][1] = '\0';
  }
  return names;
}

void Free_ParamNames(char **params, int m) {
  if (!params) return;
  // Frees m entries, so m must not exceed the number of entries the array was filled with.
  for (int i = m - 1; i >= 0; i--) free(params[i]);
  free(params);
}

const char **ParamNames_Remaining(const char *const *allNames, const unsigned int *elimParms, int m) {
  // elimParms[0] is the count of eliminated indices and the ascending indices follow it; with m =
  // 4 and elimParms = {2, 1, 2}, the result holds names 0 and 3.
  const unsigned count = elimParms ? elimParms[0] : 0;
  const int left = m - (int)count;
  const char **names = (const char **)malloc((left > 0 ? (size_t)left : 1) * sizeof(const char *));
  if (!names) {
    out_of_memory("ParamNames_Remaining");
    return nullptr;
  }
  // The listed indices ascend, so one pass over them cuts the runs between.
  unsigned next = 1;
  int k = 0;
  for (int i = 0; i < m; i++) {
    if (next <= count && elimParms[next] == (unsigned)i) {
      next++;
      continue;
    }
    // The k < left check keeps writes inside the array when listed indices fall outside 0 to m-1.
    if (k < left) names[k++] = allNames[i];
  }
  return names;
}
