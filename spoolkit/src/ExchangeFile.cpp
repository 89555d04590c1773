// The XML archive of a task file. Class identifiers are given in order of first meeting, as
// the serialisation library does: an object met by value carries its class's description
// the first time only; an object met through a pointer is tracked and carries an object
// identifier (the class described at its first meeting, referred to afterwards).
#include <spoolkit/ExchangeFile.h>

#include <win32/cnumbers.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <stdexcept>

namespace spooler::common {

namespace {

// A text as element or attribute content: its bytes, with the characters XML reserves as
// entities and a carriage return as a character reference (a parser would read a raw one
// as a line feed). The other control characters no XML file can hold: such a text is
// refused.
std::string Escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      case '\r': out += "&#13;"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') {
          char code[8];
          KxSnprintfC(code, sizeof code, "0x%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          throw std::invalid_argument(std::string("the task holds a control character (") + code +
                                      ") that a task file cannot hold");
        }
        out += c;
    }
  }
  return out;
}

std::string Decimal(int64_t value) {
  char buffer[32];
  KxSnprintfC(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
  return buffer;
}

class Archive {
 public:
  explicit Archive(std::ostream& out) : m_out(out) {
    m_out << "<boost_serialization signature=\"serialization::archive\" version=\"4\">\n";
  }
  void finish() { m_out << "</boost_serialization>\n"; }

  void value(const char* name, const std::string& text) {
    indent();
    m_out << '<' << name << '>' << Escaped(text) << "</" << name << ">\n";
  }
  void value(const char* name, int64_t number) { value(name, Decimal(number)); }

  // An object met by value: its class is described at the first meeting only.
  void openObject(const char* name, const std::string& cls, int version) {
    indent();
    m_out << '<' << name;
    if (m_classes.find(cls) == m_classes.end()) {
      const int id = NewClass(cls);
      m_out << " class_id=\"" << id << "\" tracking_level=\"0\" version=\"" << version << '"';
    }
    m_out << ">\n";
    ++m_depth;
  }
  // An object met through a pointer (tracked). The export key names a polymorphic class.
  void openPointer(const char* name, const std::string& cls, const char* exportKey) {
    indent();
    m_out << '<' << name;
    const auto known = m_classes.find(cls);
    if (known == m_classes.end()) {
      const int id = NewClass(cls);
      m_out << " class_id=\"" << id << '"';
      if (exportKey) m_out << " class_name=\"" << Escaped(exportKey) << '"';
      m_out << " tracking_level=\"1\" version=\"0\"";
    } else {
      m_out << " class_id_reference=\"" << known->second << '"';
    }
    m_out << " object_id=\"_" << m_objects++ << "\">\n";
    ++m_depth;
  }
  // An element without attributes holding members.
  void openPlain(const char* name) {
    indent();
    m_out << '<' << name << ">\n";
    ++m_depth;
  }
  void close(const char* name) {
    --m_depth;
    indent();
    m_out << "</" << name << ">\n";
  }

 private:
  int NewClass(const std::string& cls) {
    const int id = static_cast<int>(m_classes.size());
    m_classes.emplace(cls, id);
    return id;
  }
  void indent() { m_out << std::string(static_cast<size_t>(m_depth), '\t'); }

  std::ostream& m_out;
  std::map<std::string, int> m_classes;
  int m_objects = 0;
  int m_depth = 0;
};

void WriteGuidMembers(Archive& ar, const GUID& id) {
  ar.value("Data1", static_cast<int64_t>(id.Data1));
  ar.value("Data2", static_cast<int64_t>(id.Data2));
  ar.value("Data3", static_cast<int64_t>(id.Data3));
  ar.openPlain("Data4");
  ar.value("count", static_cast<int64_t>(8));
  for (const BYTE b : id.Data4) ar.value("item", static_cast<int64_t>(b));
  ar.close("Data4");
}

void WriteTime(Archive& ar, const TaskTime& t) {
  ar.openObject("first", "ptime", 0);
  ar.openObject("ptime_date", "date", 0);
  switch (t.special) {
    case TaskTime::Special::NotADateTime: ar.value("date", std::string("not-a-date-time")); break;
    case TaskTime::Special::PosInfinity: ar.value("date", std::string("+infinity")); break;
    case TaskTime::Special::NegInfinity: ar.value("date", std::string("-infinity")); break;
    case TaskTime::Special::None: {
      char date[16];
      KxSnprintfC(date, sizeof date, "%04d%02d%02d", t.year, t.month, t.day);
      ar.value("date", std::string(date));
      break;
    }
  }
  ar.close("ptime_date");
  if (t.special == TaskTime::Special::None) {
    ar.openObject("ptime_time_duration", "time_duration", 0);
    ar.value("is_special", static_cast<int64_t>(0));
    ar.value("time_duration_hours", t.hours);
    ar.value("time_duration_minutes", t.minutes);
    ar.value("time_duration_seconds", t.seconds);
    ar.value("time_duration_fractional_seconds", t.fractionalSeconds);
    ar.close("ptime_time_duration");
  }
  ar.close("first");
}

void WriteBase(Archive& ar, const Task& task) {
  ar.openObject("Task", "spooler::common::Task", 0);
  ar.openObject("id", "GUID", 0);
  WriteGuidMembers(ar, task.id());
  ar.close("id");
  ar.value("Descriptor", task.descriptor());
  ar.value("state", static_cast<int64_t>(task.state()));
  ar.openObject("history", "history", 0);
  ar.value("count", static_cast<int64_t>(task.history().size()));
  ar.value("item_version", static_cast<int64_t>(0));
  for (const auto& entry : task.history()) {
    ar.openObject("item", "history_entry", 0);
    WriteTime(ar, entry.first);
    ar.value("second", static_cast<int64_t>(entry.second));
    ar.close("item");
  }
  ar.close("history");
  ar.close("Task");
}

}  // namespace

void writeExchangeFile(std::ostream& file, const std::shared_ptr<Task>& task) {
  if (!task) throw std::invalid_argument("writeExchangeFile: no task");
  // Texts are written as their bytes, which are the system's code page (ISO-8859-15): a
  // file holding any byte beyond ASCII declares that encoding, so that it is well-formed
  // XML (read as UTF-8, an accented letter is no character at all); an ASCII file, the
  // same in both, keeps the UTF-8 declaration.
  std::ostringstream out;
  Archive ar(out);
  ar.openObject("task", "shared_ptr", 1);
  ar.openPointer("px", task->exportKey(), task->exportKey());
  WriteBase(ar, *task);
  if (const auto* transfer = dynamic_cast<const export_::TransferTask*>(task.get())) {
    ar.openObject("transfertFileList", "transfertFileList", 0);
    ar.value("count", static_cast<int64_t>(transfer->files().size()));
    ar.value("item_version", static_cast<int64_t>(0));
    for (const auto& entry : transfer->files()) {
      ar.openPointer("item", "export_::TransfertFile", nullptr);
      ar.value("sourceDirName", entry->sourceDirName);
      ar.value("sourceFileName", entry->sourceFileName);
      ar.value("destinationDirName", entry->destinationDirName);
      ar.value("destinationFileName", entry->destinationFileName);
      ar.close("item");
    }
    ar.close("transfertFileList");
    ar.value("destinationServerName", transfer->serverName());
    ar.value("deleteAfterTransfert", static_cast<int64_t>(transfer->deleteAfter() ? 1 : 0));
    ar.value("https", static_cast<int64_t>(transfer->useHttps() ? 1 : 0));
    ar.value("destination_http_Post", static_cast<int64_t>(transfer->httpDestination()));
  } else if (const auto* message = dynamic_cast<const spooler::client::MessageTask*>(task.get())) {
    ar.openObject("idTask", "GUID", 0);  // described at "id": no attributes
    WriteGuidMembers(ar, message->taskId());
    ar.close("idTask");
    ar.value("message", message->text());
  } else {
    throw std::invalid_argument(std::string("writeExchangeFile: no wire form for ") + task->exportKey());
  }
  ar.close("px");
  ar.close("task");
  ar.finish();
  const std::string body = out.str();
  const bool ascii = std::all_of(body.begin(), body.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  file << "<?xml version=\"1.0\" encoding=\"" << (ascii ? "UTF-8" : "ISO-8859-15") << "\" standalone=\"yes\" ?>\n"
       << "<!DOCTYPE boost_serialization>\n"
       << body;
}

std::string exchangeFileText(const std::shared_ptr<Task>& task) {
  std::ostringstream out;
  writeExchangeFile(out, task);
  return out.str();
}

}  // namespace spooler::common
