// The task file: one task written as a serialisation XML archive of archive library version 4
// (the version the spooler process reads), with the element names, order and bookkeeping
// attributes that the spooler process expects.
#pragma once

#include <spoolkit/Task.h>

#include <memory>
#include <ostream>
#include <string>

namespace spooler::common {

// Writes the archive holding the single item "task" (the shared pointer to the task).
// Texts are written as their bytes (the system's code page): a file holding a byte beyond
// ASCII declares encoding ISO-8859-15, an ASCII one UTF-8. A text holding a control
// character other than tab, line feed and carriage return throws std::invalid_argument
// (no XML file can hold it); nothing is written then.
void writeExchangeFile(std::ostream& out, const std::shared_ptr<Task>& task);
// The same archive as text.
std::string exchangeFileText(const std::shared_ptr<Task>& task);

}  // namespace spooler::common
