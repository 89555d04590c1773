// Upload of a file to the image server: an HTTP(S) POST over libcurl of the file as a
// multipart form, with the same checks as the downloads (http and https only,
// certificates checked, the server's stored login only where its row allows it).
#pragma once

#include <string>

namespace viewer {

// The page of the image server that receives posted files.
inline constexpr const char* kUploadPage = "/kolt4/upload_file.php";

struct UploadResult {
  bool posted = false;  // the server answered 2xx
  long status = 0;      // the HTTP status, 0 without answer
  std::string error;    // why it failed, for the user ("" on success)
};

// Posts folder/fileName to <scheme>://<server><kUploadPage> as the form field "file"
// (its remote name fileName), with the fields "destination" and "extra". identity is the
// requests' agent text. The file is only read.
UploadResult PostFileToServer(const std::string& identity, const std::string& folder, const std::string& fileName,
                              const std::string& server, bool https, int destination, const std::string& extra);

}  // namespace viewer
