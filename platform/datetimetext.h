// The date-time text that the conversation log writes.
#pragma once

#include <ctime>
#include <string>

// The date-time text of a local time under the LC_TIME rules of localeName ("" takes the
// user's environment: LC_ALL, LC_TIME, LANG): strftime's %x, a blank, %X; at exactly midnight
// the blank and the time are left out.
std::string formatDateTimeText(const std::tm& local, const char* localeName = "");
