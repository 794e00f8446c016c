// Reading a submitted form into the page: the values of the controls the page
// offers, and the event to run.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zora {

class TformMain;

struct TFormField {
  std::string Name;
  std::string Value;  // UTF-8, as the browser sent it
};

struct TFormResult {
  bool Accepted = false;        // false: the page was left unchanged
  std::function<void()> Event;  // the handler to run, empty for none
  // The form was made from a list (or view) the page no longer shows: nothing was applied.
  bool Stale = false;
  std::string EventControl;  // the control whose event it is ("IWButton2")
};

// Checks every field against what the page offers now: only visible
// controls, each edit or list at most once, list indices within the items
// shown (the empty value only where the no-selection entry is shown), check
// boxes "on"/"off", at most one event naming a visible button or a drop-down
// with a change event, at most one list version. A form whose list version is not the page's
// (another window of the session changed the list) is refused as stale. When every field passes, the values
// are written into the controls (texts converted to Windows-1252) and the event is returned; otherwise
// nothing changes. An edit marked Utf8Text keeps the text as sent.
TFormResult ApplyFormSubmission(TformMain& page, const std::vector<TFormField>& fields);

}  // namespace zora

namespace zora {

// Limits of a submitted form; a request beyond them is answered with an
// error (413; a malformed escape 400) and never reaches the page.
inline constexpr std::size_t kMaxFormBodyBytes = 8192;
inline constexpr std::size_t kMaxFormFields = 64;
inline constexpr std::size_t kMaxFieldBytes = 1024;

// Decodes an application/x-www-form-urlencoded body into fields, in order.
// False when the body breaks a limit or holds a malformed escape.
bool DecodeFormBody(const std::string& body, std::vector<TFormField>& fields);

// The same, telling a body beyond a limit from a malformed one.
enum class TFormDecoding { Decoded, TooLarge, Malformed };
TFormDecoding DecodeFormFields(const std::string& body, std::vector<TFormField>& fields);

}  // namespace zora
