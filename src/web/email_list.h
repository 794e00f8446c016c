// The e-mail list file ("e_mails.lst"): one address per line in UTF-8, as
// typed, each address that logs in recorded once (letter case ignored, in
// any of the Latin, Greek and Cyrillic scripts).
#pragma once

#include <string>

namespace zora {

// True when the address (UTF-8) holds a control character: below code 32
// (CR, LF, tab, ...), which would break the one-address-a-line file, DEL, or
// one of the C1 controls.
bool HasControlCharacters(const std::string& address);

// Reads the list file (when it exists) and appends the address as one whole
// line (CR LF) unless a line equal to it, ignoring letter case, is already
// there. The read-check-append runs under one process-wide lock, so two
// sessions recording the same address at once store it once. Throws
// std::runtime_error with an input/output message when the file cannot be
// read or written.
void RecordEmailAddress(const std::string& list_file, const std::string& address);

}  // namespace zora
