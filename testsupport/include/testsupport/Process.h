// Outside programs and sample data for the tests: programs are started from an argument
// vector, never through a shell.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace kxtest {

// Runs a program found on PATH and waits for it. Its standard output goes to *output when
// given (with standard error too when withStderr), else nowhere. The exit status, or -1
// when the program could not start or did not exit normally.
int RunProgram(const std::vector<std::string>& args, std::string* output = nullptr, bool withStderr = false);

// True when an executable of that name is on PATH.
bool OnPath(const std::string& program);

// The error lines of dicom3tools' dciodvfy for a DICOM file (its warnings left out): none
// for a valid file.
std::set<std::string> DciodvfyErrors(const std::string& path);

// The folder of the pydicom package's real DICOM samples (.../pydicom/data/test_files),
// asked of python3, else the Debian location; it may not exist.
std::string PydicomTestFiles();

// Runs body in a forked child that has a host-name (UTS) namespace of its own in which the
// host name is hostName (a made-up name that no resolver knows), and waits for it at most
// limitSeconds. Answers the body's result (its exit status, 0..255); -1 when the child
// overran the limit (it is killed) or did not exit normally; -2 when the system lets this
// process make no such namespace.
int RunUnderHostName(const std::string& hostName, const std::function<int()>& body, int limitSeconds);

}  // namespace kxtest
