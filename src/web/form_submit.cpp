#include "web/form_submit.h"

#include <map>
#include <string_view>

#include "base/windows1252.h"
#include "web/main_page.h"
#include "web/page_html.h"
#include "web/percent_decoding.h"

namespace zora {
namespace {

// A list index as the page offers it: decimal digits naming an item.
bool ParseIndex(const std::string& text, std::size_t count, int& index) {
  if (text.empty() || text.size() > 9) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (static_cast<std::size_t>(v) >= count) return false;
  index = v;
  return true;
}

}  // namespace

TFormResult ApplyFormSubmission(TformMain& page, const std::vector<TFormField>& fields) {
  // A form made from another list (or view) than the page's: whatever it names means something
  // else now, or is not there any more.
  for (const TFormField& f : fields)
    if (f.Name == kListVersionField && f.Value != std::to_string(page.ListVersion())) {
      TFormResult stale;
      stale.Stale = true;
      return stale;
    }
  std::map<TIWControl*, std::vector<const std::string*>> values;
  const std::string* event_name = nullptr;
  const std::string* list_version = nullptr;
  for (const TFormField& f : fields) {
    if (f.Name == kEventField) {
      if (event_name) return {};
      event_name = &f.Value;
      continue;
    }
    if (f.Name == kListVersionField) {
      if (list_version) return {};  // twice
      list_version = &f.Value;
      continue;
    }
    TIWControl* c = page.FindControl(f.Name);
    if (!c || !c->Visible) return {};
    values[c].push_back(&f.Value);
  }

  // Check everything first, then apply.
  std::map<TIWControl*, int> new_index;
  std::map<TIWCheckBox*, bool> new_checked;
  for (auto& [c, vals] : values) {
    switch (c->Kind) {
      case TControlKind::Edit:
        if (vals.size() != 1) return {};
        break;
      case TControlKind::ComboBox:
      case TControlKind::ListBox: {
        auto* list = static_cast<TIWListControl*>(c);
        if (vals.size() != 1) return {};
        int index = -1;
        const bool no_selection_offered = c->Kind == TControlKind::ListBox || !list->HasSelection();
        if (vals[0]->empty() ? !no_selection_offered : !ParseIndex(*vals[0], list->Items.size(), index))
          return {};
        new_index[c] = index;
        break;
      }
      case TControlKind::CheckBox: {
        bool on = false;
        for (const std::string* v : vals) {
          if (*v == "on") on = true;
          else if (*v != "off") return {};
        }
        if (vals.size() > 2) return {};
        new_checked[static_cast<TIWCheckBox*>(c)] = on;
        break;
      }
      default: return {};  // labels, buttons, links and pictures carry no value
    }
  }

  // A list box that is shown but absent from the form has nothing selected
  // (browsers send no field for a list box without a selection).
  for (TIWControl* c : page.Controls())
    if (c->Kind == TControlKind::ListBox && c->Visible && !values.count(c)) new_index[c] = -1;

  TFormResult result;
  result.Accepted = true;
  if (event_name) {
    TIWControl* c = page.FindControl(*event_name);
    if (!c || !c->Visible) return {};
    if (c->Kind == TControlKind::Button) result.Event = static_cast<TIWButton*>(c)->OnClick;
    else if (c->Kind == TControlKind::ComboBox || c->Kind == TControlKind::ListBox)
      result.Event = static_cast<TIWListControl*>(c)->OnChange;
    if (!result.Event) return {};
    result.EventControl = *event_name;
  }

  for (auto& [c, vals] : values)
    if (c->Kind == TControlKind::Edit) {
      auto* edit = static_cast<TIWEdit*>(c);
      edit->Text = edit->Utf8Text ? *vals[0] : Windows1252FromUtf8Lossy(*vals[0]);
    }
  for (auto& [c, index] : new_index) static_cast<TIWListControl*>(c)->ItemIndex = index;
  for (auto& [c, on] : new_checked) c->Checked = on;
  return result;
}

}  // namespace zora

namespace zora {
namespace {

// One name or value of the form: decoded, and no longer than a field may be.
TFormDecoding DecodeComponent(std::string_view in, std::string& out) {
  if (!PercentDecode(in, true, out)) return TFormDecoding::Malformed;
  return out.size() <= kMaxFieldBytes ? TFormDecoding::Decoded : TFormDecoding::TooLarge;
}

}  // namespace

bool DecodeFormBody(const std::string& body, std::vector<TFormField>& fields) {
  return DecodeFormFields(body, fields) == TFormDecoding::Decoded;
}

TFormDecoding DecodeFormFields(const std::string& body, std::vector<TFormField>& fields) {
  fields.clear();
  if (body.size() > kMaxFormBodyBytes) return TFormDecoding::TooLarge;
  std::string_view rest(body);
  while (!rest.empty()) {
    std::size_t amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (pair.empty()) continue;
    if (fields.size() == kMaxFormFields) return TFormDecoding::TooLarge;
    std::size_t eq = pair.find('=');
    TFormField f;
    if (auto r = DecodeComponent(pair.substr(0, eq), f.Name); r != TFormDecoding::Decoded) return r;
    if (eq != std::string_view::npos)
      if (auto r = DecodeComponent(pair.substr(eq + 1), f.Value); r != TFormDecoding::Decoded) return r;
    fields.push_back(std::move(f));
  }
  return TFormDecoding::Decoded;
}

}  // namespace zora
