// Fuzzes the form decoding of a submitted page: the body is decoded into fields within the
// limits, and the fields are applied to a logged-out page as its handlers would see them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "web/form_submit.h"
#include "web/main_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zora;
  const std::string body(reinterpret_cast<const char*>(data), size);
  std::vector<TFormField> fields;
  if (!DecodeFormBody(body, fields)) return 0;
  if (body.size() > kMaxFormBodyBytes || fields.size() > kMaxFormFields) __builtin_trap();
  for (const TFormField& f : fields)
    if (f.Name.size() > kMaxFieldBytes || f.Value.size() > kMaxFieldBytes) __builtin_trap();

  // Encoded again and decoded, the fields are the same.
  static const char kHex[] = "0123456789ABCDEF";
  auto encode = [&](const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
      if (c == ' ') out += '+';
      else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        out += static_cast<char>(c);
      else out += {'%', kHex[c >> 4], kHex[c & 15]};
    }
    return out;
  };
  std::string again_body;
  for (const TFormField& f : fields) {
    if (!again_body.empty()) again_body += '&';
    again_body += encode(f.Name) + "=" + encode(f.Value);
  }
  std::vector<TFormField> again;
  if (again_body.size() <= kMaxFormBodyBytes) {
    bool same = DecodeFormBody(again_body, again) && again.size() <= fields.size();
    // Fields with an empty name and value vanish ("=" is not an empty pair but "&&" is).
    for (std::size_t i = 0, j = 0; same && i < fields.size(); ++i) {
      if (j < again.size() && again[j].Name == fields[i].Name && again[j].Value == fields[i].Value) ++j;
      else same = false;
    }
    if (!same) __builtin_trap();
  }

  // The page of a new visitor, without a base directory: nothing is read or written. Only the
  // checks and the writing into the controls run, never the event itself.
  static const auto settings = std::make_shared<const TPageSettings>();
  TformMain page(settings);
  // Odd lengths see every control shown, as after a login.
  if (size & 1)
    for (TIWControl* c : page.Controls()) c->Visible = true;
  const TFormResult result = ApplyFormSubmission(page, fields);
  if (!result.Accepted && result.Event) __builtin_trap();
  return 0;
}
