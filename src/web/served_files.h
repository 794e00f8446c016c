// Files the server answers with as they are on disk: the pictures in the Temp folder and the
// help document. Nothing outside the Temp folder is reachable through a picture's URL, and
// nothing but a regular file is read.
#pragma once

#include <string>

#include "web/http_transport.h"

namespace zora {

// A file name that may be served from the Temp folder: 1..255 characters of
// letters, digits, ".", "_" and "-", not starting with "." (so no folders,
// no traversal, no hidden files).
bool IsServableTempName(const std::string& name);

// The Content-Type of a file by its extension (application/octet-stream when unknown).
std::string ContentTypeOf(const std::string& name);

// An answer of `content_type` with `body`.
THttpResponse ContentResponse(std::string body, std::string content_type);

// The picture `name` of the Temp folder (ending in "/"), or 404 when the name may not be served
// or no regular file has it.
THttpResponse TempFileResponse(const std::string& temp_folder, const std::string& name);

// The help document: the built-in one when `file` is empty, else that file (404 when it cannot
// be read); an HTML document states the session length of `session_minutes`.
THttpResponse HelpDocumentResponse(const std::string& file, double session_minutes);

}  // namespace zora
