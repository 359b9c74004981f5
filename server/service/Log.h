#pragma once
// The backend's log: one line per event on standard error. Nothing secret is ever passed here: no
// app secret, no admin token, no request body.
#include <string_view>

namespace backend {

enum class LogLevel { Info, Warning, Error };

void Log(LogLevel level, std::string_view text);
// Tests silence it.
void SetLogQuiet(bool quiet);

}  // namespace backend
