// Process-wide state of the XML layer kept beside Xerces: the ISO-8859-15 transcoder and
// the file manager that opens files by their UTF-8 names.
#pragma once

namespace XML::detail {

// Called by CGXML::initXmlAPI after the library started, and by TerminateXmlAPI before
// it stops; counted like the library's own initialisation.
void StartLayer();
void StopLayer();

}  // namespace XML::detail
