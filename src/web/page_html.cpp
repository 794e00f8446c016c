#include "web/page_html.h"

#include <cstdio>

#include "base/windows1252.h"
#include "web/html_escape.h"
#include "web/main_page.h"

namespace zora {
namespace {

std::string Text(const std::string& cp1252) { return HtmlEscape(Utf8From1252(cp1252)); }

std::string Style(const TIWControl& c) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "left:%dpx;top:%dpx;width:%dpx;height:%dpx;font-size:%dpt;font-weight:%s;color:#%06X", c.Left,
                c.Top, c.Width, c.Height, c.Font.size_pt, c.Font.bold ? "bold" : "normal",
                c.Font.color_rgb & 0xFFFFFF);
  return buf;
}

// Opening of a control's element: tag, id, class and style.
std::string Open(const char* tag, const TIWControl& c) {
  return std::string("<") + tag + " id=\"" + c.Name + "\" class=\"iw\" style=\"" + Style(c) + "\"";
}

void RenderList(std::string& out, const TIWListControl& c, bool drop_down) {
  out += Open("select", c) + " name=\"" + c.Name + "\"";
  if (!drop_down) out += " size=\"10\"";
  if (c.OnChange) out += " data-change-event=\"1\"";
  out += ">";
  // The no-selection entry stands in the drop-down only while nothing is selected.
  if (drop_down && !c.HasSelection())
    out += "<option value=\"\" selected>" + Text(c.NoSelectionText) + "</option>";
  for (std::size_t i = 0; i < c.Items.size(); ++i) {
    out += "<option value=\"" + std::to_string(i) + "\"";
    if (static_cast<int>(i) == c.ItemIndex) out += " selected";
    out += ">" + Text(c.Items[i]) + "</option>";
  }
  out += "</select>\n";
}

void RenderControl(std::string& out, const TIWControl& control) {
  switch (control.Kind) {
    case TControlKind::Label: {
      auto& c = static_cast<const TIWLabel&>(control);
      out += Open("span", c) + ">" + Text(c.Caption) + "</span>\n";
      break;
    }
    case TControlKind::Edit: {
      auto& c = static_cast<const TIWEdit&>(control);
      out += Open("input", c) + " name=\"" + c.Name + "\"";
      // A password is never sent back to the browser.
      out += c.PasswordPrompt
                 ? " type=\"password\" value=\"\""
                 : " type=\"text\" value=\"" + (c.Utf8Text ? HtmlEscape(c.Text) : Text(c.Text)) + "\"";
      out += ">\n";
      break;
    }
    case TControlKind::ComboBox: RenderList(out, static_cast<const TIWListControl&>(control), true); break;
    case TControlKind::ListBox: RenderList(out, static_cast<const TIWListControl&>(control), false); break;
    case TControlKind::CheckBox: {
      auto& c = static_cast<const TIWCheckBox&>(control);
      // The hidden field tells an unticked box (only "off" arrives) from one not on the page.
      out += Open("label", c) + "><input type=\"hidden\" name=\"" + c.Name + "\" value=\"off\">";
      out += "<input type=\"checkbox\" name=\"" + c.Name + "\" value=\"on\"" + (c.Checked ? " checked" : "") +
             ">";
      out += Text(c.Caption) + "</label>\n";
      break;
    }
    case TControlKind::Button: {
      auto& c = static_cast<const TIWButton&>(control);
      out += Open("button", c) + " type=\"submit\" name=\"" + kEventField + "\" value=\"" + c.Name + "\">";
      out += Text(c.Caption) + "</button>\n";
      break;
    }
    case TControlKind::URL: {
      auto& c = static_cast<const TIWURL&>(control);
      std::string features = std::string("toolbar=") + (c.ToolBar ? "yes" : "no") +
                             ",resizable=" + (c.Resizable ? "yes" : "no") +
                             ",scrollbars=" + (c.ScrollBars ? "yes" : "no");
      out += Open("a", c) + " href=\"" + Text(c.URL) + "\" target=\"_blank\" rel=\"noopener noreferrer\"";
      out += " data-window=\"" + features + "\">" + Text(c.Caption) + "</a>\n";
      break;
    }
    case TControlKind::ImageFile: {
      auto& c = static_cast<const TIWImageFile&>(control);
      // A picture without an address (none could be written) is shown as a missing picture.
      out += Open("img", c) + (c.URL.empty() ? std::string() : " src=\"" + Text(c.URL) + "\"") + " width=\"" +
             std::to_string(c.Width) + "\" height=\"" + std::to_string(c.Height) + "\" alt=\"\"" +
             (c.BorderOn ? " data-border=\"1\"" : "") + ">\n";
      break;
    }
  }
}

}  // namespace

const char* const kPageScript = R"js('use strict';
document.addEventListener('DOMContentLoaded', function () {
  var form = document.getElementById('IWForm');
  var event = document.getElementById('IWChangeEvent');
  document.querySelectorAll('select[data-change-event]').forEach(function (select) {
    select.addEventListener('change', function () {
      event.disabled = false;
      event.value = select.name;
      form.submit();
    });
  });
  document.querySelectorAll('a[data-window]').forEach(function (link) {
    link.addEventListener('click', function (e) {
      e.preventDefault();
      window.open(link.href, '_blank', link.dataset.window + ',noopener');
    });
  });
});
window.addEventListener('load', function () {
  document.querySelectorAll('.iw-alert').forEach(function (message) {
    alert(message.textContent);
  });
});
)js";

std::string RenderPage(const TformMain& page, const std::string& form_action,
                       const std::vector<std::string>& alerts) {
  std::string out;
  out.reserve(8192 + page.IWListbox1.Items.size() * 64);
  out += "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>";
  out += HtmlEscape(TformMain::kTitle);
  out += "</title>\n<script src=\"";
  out += kPageScriptPath;
  out +=
      "\" defer></script>\n<style>\nbody{margin:0;background:#fff}\n"
      ".iw{position:absolute;box-sizing:border-box;margin:0;font-family:Arial,\"Liberation Sans\",sans-serif;"
      "white-space:nowrap}\nimg.iw{border:0}\nlabel.iw input{margin:0 4px 0 0;vertical-align:middle}\n"
      "a.iw{text-decoration:underline}\n</style>\n</head>\n<body>\n";
  out += "<form id=\"IWForm\" method=\"post\" action=\"" + HtmlEscape(form_action) +
         "\" accept-charset=\"UTF-8\">\n<input type=\"hidden\" id=\"IWChangeEvent\" name=\"" + kEventField +
         "\" value=\"\" disabled>\n";
  out += "<div id=\"IWPage\" style=\"position:relative;width:" + std::to_string(TformMain::kWidth) +
         "px;height:" + std::to_string(TformMain::kHeight) + "px\">\n";
  for (const TIWControl* c : page.Controls())
    if (c->Visible) RenderControl(out, *c);
  out += "</div>\n</form>\n";
  for (const std::string& a : alerts) out += "<div class=\"iw-alert\" hidden>" + Text(a) + "</div>\n";
  out += "</body></html>\n";
  return out;
}

}  // namespace zora
