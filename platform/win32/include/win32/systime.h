// Local time and the operating system's name, for the libraries above the platform layer:
// broken-down local time, time texts with the "C" month and day names (journal stamps
// and file names must not change with the interface language), and the kernel's name and
// release.
#pragma once

#include <ctime>
#include <string>

// The local broken-down time of t; false when the system cannot convert it.
bool KxLocalTime(std::time_t t, std::tm& out);
// strftime under the "C" locale; empty when the text is empty or longer than 255 bytes.
std::string KxFormatTimeC(const char* format, const std::tm& when);
// The kernel's name and release ("Linux", "6.1.0-18-amd64"); false when unknown.
bool KxOperatingSystem(std::string& name, std::string& release);
