/*
 * Test plumbing: copies between row vectors and kernel matrices, capture of output sent to stdout,
 * stderr or a FILE by routing it through temporary files, a bridge to an external gp process, and
 * recovery of the raising function's name from the kernel's exception trace.
 */
#include "testing.h"

#include <unistd.h>

#include <cstdlib>

namespace testing_support {

MatrixOwner make_matrix(const Rows &rows, unsigned columns) {
  MatrixOwner m(Matrix_Alloc((unsigned)rows.size(), columns));
  if (!m) return m;
  // Row entries beyond columns are dropped, and entries missing from a short row are not written.
  for (size_t i = 0; i < rows.size() && columns > 0; i++)
    for (unsigned j = 0; j < columns && j < rows[i].size(); j++) m->p[i][j] = rows[i][j];
  return m;
}

Rows matrix_rows(const Matrix *m) {
  Rows rows;
  for (unsigned i = 0; i < m->NbRows; i++)
    rows.push_back(m->NbColumns == 0 ? Row{} : Row(m->p[i], m->p[i] + m->NbColumns));
  return rows;
}

namespace {

// Everything fn writes to the file descriptor fd (whose stdio stream is
// stream), through a temporary file.
std::string capture(int fd, FILE *stream, const std::function<void()> &fn) {
  // This flush keeps earlier buffered output out of the capture; the flush after fn pushes fn's
  // output into tmp before fd is restored.
  fflush(stream);
  FILE *tmp = tmpfile();
  int saved = dup(fd);
  dup2(fileno(tmp), fd);
  fn();
  fflush(stream);
  dup2(saved, fd);
  close(saved);
  std::string text;
  rewind(tmp);
  int c;
  while ((c = fgetc(tmp)) != EOF) text.push_back((char)c);
  fclose(tmp);
  return text;
}

}  // namespace

std::string capture_stderr(const std::function<void()> &fn) { return capture(2, stderr, fn); }

std::string capture_stdout(const std::function<void()> &fn) { return capture(1, stdout, fn); }

bool have_gp() { return std::system("command -v gp >/dev/null 2>&1") == 0; }

std::string run_gp(const std::string &script) {
  char path[] = "/tmp/hedrona_gp_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "";
  FILE *f = fdopen(fd, "w");
  fputs(script.c_str(), f);
  // The appended quit ends gp after the script, and stdin from /dev/null keeps it from waiting for
  // input.
  fputs("\nquit\n", f);
  fclose(f);
  const std::string command = std::string("gp -q -f --default parisize=64000000 ") + path + " </dev/null 2>&1";
  std::string out;
  if (FILE *p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, got);
    pclose(p);
  }
  std::remove(path);
  return out;
}

FILE *text_stream(const std::string &text) {
  FILE *f = tmpfile();
  fwrite(text.data(), 1, text.size(), f);
  rewind(f);
  return f;
}

std::string print_to_string(const std::function<void(FILE *)> &fn) {
  FILE *f = tmpfile();
  fn(f);
  fflush(f);
  rewind(f);
  std::string text;
  int c;
  while ((c = fgetc(f)) != EOF) text.push_back((char)c);
  fclose(f);
  return text;
}

std::string raised_from(const std::function<void()> &fn) {
  bool caught = false;
  int saved_mask = exception_trace_mask;
  // Enabling every trace bit makes the catch print the trace line parsed below; the old mask is
  // restored afterwards.
  exception_trace_mask = all_exceptions_mask;
  std::string err = capture_stderr([&] {
    CATCH(all_exceptions_mask) {
      fn();
      UNCATCH(all_exceptions_mask);
    } HANDLER {
      caught = true;
    } END_CATCH
  });
  exception_trace_mask = saved_mask;
  if (!caught) return "";
  size_t start = err.find("exception 1/-1: ");
  if (start == std::string::npos) return "?";
  // 16 is the length of the marker, and the name runs up to the first '(' after it. For example,
  // "exception 1/-1: f(...)" gives "f", while "?" means the call raised but no trace line was
  // found.
  start += 16;
  return err.substr(start, err.find('(', start) - start);
}

}  // namespace testing_support
