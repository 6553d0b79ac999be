/*
 * Finds the client module, loads it and passes the call on to its one entry, whose result is
 * returned as it is.
 */
#include "host/shared/submit.h"

#include <dlfcn.h>

#include "host/shared/data_folders.h"

namespace host {

bool SubmitSession(const std::string& url, const std::string& path, std::ostream& out,
                   std::ostream& err, int waitSeconds) {
  std::string problem;
  const std::string client =
      ProgramPart("trompelino-submit.so", TROMPELINO_INSTALLED_CLIENT, problem);
  if (client.empty()) {
    err << problem << '\n';
    return false;
  }
  // Loaded once and kept: a program sends one session, and the module's libraries keep state.
  void* module = dlopen(client.c_str(), RTLD_NOW | RTLD_LOCAL);
  using Entry = bool (*)(const std::string&, const std::string&, std::ostream&, std::ostream&, int);
  // The cast is unchecked: Entry must match the signature of trompelino_submit_session exactly.
  const auto entry = module == nullptr
                         ? nullptr
                         : reinterpret_cast<Entry>(dlsym(module, "trompelino_submit_session"));
  // Covers a module that did not load as well as one without the entry; the module's path is shown
  // if dlerror has no text.
  if (entry == nullptr) {
    const char* why = dlerror();
    err << "the score server's client cannot be loaded: " << (why != nullptr ? why : client)
        << '\n';
    return false;
  }
  return entry(url, path, out, err, waitSeconds);
}

}  // namespace host
