#include "web/page_html.h"

#include <cstdio>

#include "base/windows1252.h"
#include "catalogue/catalogue_record.h"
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

void RenderList(std::string& out, const TIWListControl& c, bool drop_down, bool focus) {
  // A list without a caption of its own on the page is named for screen readers only.
  if (!c.LabelText.empty())
    out += "<label class=\"iw-sr\" for=\"" + c.Name + "\">" + Text(c.LabelText) + "</label>\n";
  out += Open("select", c) + " name=\"" + c.Name + "\"" + (focus ? " autofocus" : "");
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

void RenderControl(std::string& out, const TIWControl& control, bool focus) {
  switch (control.Kind) {
    case TControlKind::Label: {
      auto& c = static_cast<const TIWLabel&>(control);
      if (c.ForControl.empty()) out += Open("span", c) + ">" + Text(c.Caption) + "</span>\n";
      else out += Open("label", c) + " for=\"" + c.ForControl + "\">" + Text(c.Caption) + "</label>\n";
      break;
    }
    case TControlKind::Edit: {
      auto& c = static_cast<const TIWEdit&>(control);
      out += Open("input", c) + " name=\"" + c.Name + "\"" + (focus ? " autofocus" : "");
      // A password is never sent back to the browser.
      out += c.PasswordPrompt
                 ? " type=\"password\" value=\"\""
                 : " type=\"text\" value=\"" + (c.Utf8Text ? HtmlEscape(c.Text) : Text(c.Text)) + "\"";
      out += ">\n";
      break;
    }
    case TControlKind::ComboBox:
      RenderList(out, static_cast<const TIWListControl&>(control), true, focus);
      break;
    case TControlKind::ListBox:
      RenderList(out, static_cast<const TIWListControl&>(control), false, focus);
      break;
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
      out += Open("button", c) + " type=\"submit\" name=\"" + kEventField + "\" value=\"" + c.Name + "\"" +
             (focus ? " autofocus" : "") + ">";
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
             std::to_string(c.Width) + "\" height=\"" + std::to_string(c.Height) + "\" alt=\"" +
             HtmlEscape(c.AlternateText) + "\"" + (c.BorderOn ? " data-border=\"1\"" : "") + ">\n";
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
    // A change made with the mouse submits at once. Keys that step through the items only
    // choose: the form goes when Enter is pressed or the focus leaves the drop-down.
    var keyed = false, pending = false;
    function submit() {
      pending = false;
      event.disabled = false;
      event.value = select.name;
      form.submit();
    }
    select.addEventListener('keydown', function (e) {
      if (e.key === 'Enter') {
        if (pending) { e.preventDefault(); submit(); }
        return;
      }
      keyed = e.key.length === 1 || /^(Arrow|Page|Home|End)/.test(e.key);
    });
    select.addEventListener('pointerdown', function () { keyed = false; });
    select.addEventListener('change', function () {
      if (keyed) { pending = true; keyed = false; return; }
      submit();
    });
    select.addEventListener('blur', function () { if (pending) submit(); });
  });
  document.querySelectorAll('a[data-window]').forEach(function (link) {
    link.addEventListener('click', function (e) {
      e.preventDefault();
      window.open(link.href, '_blank', link.dataset.window + ',noopener');
    });
  });
  var chart = document.getElementById('IWChart');
  if (chart) {
    var points = chart.querySelectorAll('.iw-point');
    var marker = document.getElementById('IWMarker');
    var dot = document.getElementById('IWMarkerDot');
    var shown = document.getElementById('IWChartValue');
    var chosen = Number(chart.getAttribute('aria-valuenow'));
    var choose = function (i) {
      chosen = Math.max(1, Math.min(points.length, i));
      var p = points[chosen - 1];
      marker.setAttribute('x1', p.getAttribute('cx'));
      marker.setAttribute('x2', p.getAttribute('cx'));
      dot.setAttribute('cx', p.getAttribute('cx'));
      dot.setAttribute('cy', p.getAttribute('cy'));
      chart.setAttribute('aria-valuenow', String(chosen));
      chart.setAttribute('aria-valuetext', p.dataset.label);
      shown.textContent = p.dataset.label;
      shown.dataset.sample = String(chosen);
      shown.dataset.value = p.dataset.value;
      document.querySelectorAll('#IWContributions tbody').forEach(function (body) {
        body.hidden = body.dataset.sample !== String(chosen);
      });
    };
    chart.addEventListener('keydown', function (e) {
      var steps = { ArrowLeft: -1, ArrowDown: -1, ArrowRight: 1, ArrowUp: 1, PageDown: -5, PageUp: 5 };
      if (e.key === 'Home') choose(1);
      else if (e.key === 'End') choose(points.length);
      else if (steps[e.key]) choose(chosen + steps[e.key]);
      else return;
      e.preventDefault();
    });
    var pointed = function (e) {
      var box = chart.getBoundingClientRect();
      var x = (e.clientX - box.left) * chart.viewBox.baseVal.width / box.width;
      var best = 1, distance = Infinity;
      points.forEach(function (p, k) {
        var d = Math.abs(Number(p.getAttribute('cx')) - x);
        if (d < distance) { distance = d; best = k + 1; }
      });
      if (best !== chosen) choose(best);
    };
    chart.addEventListener('pointermove', pointed);
    chart.addEventListener('pointerdown', pointed);  // a tap on a touch screen
  }
});
window.addEventListener('load', function () {
  document.querySelectorAll('.iw-alert').forEach(function (message) {
    alert(message.textContent);
  });
  // The alerts had the focus; now the control that acted has it again.
  var acted = document.querySelector('[autofocus]');
  if (acted && document.activeElement !== acted) acted.focus();
});
)js";

const char* const kDetailsStyle =
    "body{margin:0;background:#fff;color:#111;font-family:Arial,\"Liberation Sans\",sans-serif}\n"
    ".iw-details{max-width:680px;margin:0 auto;padding:8px 12px}\n"
    ".iw-details h1{font-size:1.25em}.iw-details h2{font-size:1.1em;margin-top:1.4em}\n"
    ".iw-figure{margin:0}.iw-chart{display:block;width:100%;height:auto}\n"
    ".iw-chart:focus{outline:2px solid #1a4fa0;outline-offset:2px}\n"
    ".iw-grid{stroke:#ddd;stroke-width:1}.iw-zero{stroke:#333;stroke-width:1.5}\n"
    ".iw-day{stroke:#555;stroke-width:1}.iw-today{stroke:#1a4fa0;stroke-width:1.5;stroke-dasharray:4 3}\n"
    ".iw-tick{font-size:11px;fill:#333}\n"
    ".iw-up{stroke:#00a000;stroke-width:2}.iw-down{stroke:#d00000;stroke-width:2}\n"
    ".iw-point{fill:#333}.iw-marker{stroke:#1a4fa0;stroke-width:1}"
    ".iw-marker-dot{fill:none;stroke:#1a4fa0;stroke-width:2}\n"
    ".iw-value{font-weight:bold}\n"
    ".iw-table{border-collapse:collapse;margin:4px 0;font-size:0.9em}\n"
    ".iw-table th,.iw-table td{border:1px solid #bbb;padding:2px 6px;text-align:left;vertical-align:top}\n"
    ".iw-table td[data-contribution],.iw-table td[data-value]{text-align:right}\n"
    "#IWContributions{width:100%}#IWContributions td{overflow-wrap:anywhere}\n"
    // Where there is room, numbers and headings are not broken inside a word; the object and event
    // texts wrap. On a phone everything may wrap, so that the table fits the width.
    "@media (min-width:760px){#IWContributions th,#IWContributions td:nth-child(n+3)"
    "{white-space:nowrap;overflow-wrap:normal}}\n"
    "@media (max-width:480px){#IWContributions{font-size:0.75em}}\n"
    "a{color:#1a4fa0}\n";

std::string PageTitle(const TformMain& page) {
  std::string state = "log in";
  if (page.LoggedIn()) {
    state = "choose an instrument";
    for (int n = 1; n <= 2; ++n)
      if (page.HasForecast(n)) {
        state = Utf8From1252(DisplayNameOf(page.Forecasts[n - 1].Record)) + " forecast";
        break;
      }
  }
  return std::string(TformMain::kTitle) + " \u2014 " + state;
}

std::string RenderPage(const TformMain& page, const std::string& form_action,
                       const std::vector<std::string>& alerts) {
  std::string out;
  out.reserve(8192 + page.IWListbox1.Items.size() * 64);
  out += "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  out += HtmlEscape(PageTitle(page));
  out += "</title>\n<script src=\"";
  out += kPageScriptPath;
  // At desktop widths every control stands at its designed place; a narrower screen (a phone)
  // gets the controls one under the other, in page order, the pictures scaled to the width.
  out +=
      "\" defer></script>\n<style>\nbody{margin:0;background:#fff}\n"
      ".iw{position:absolute;box-sizing:border-box;margin:0;font-family:Arial,\"Liberation Sans\",sans-serif;"
      "white-space:nowrap}\nimg.iw{border:0}\nlabel.iw input{margin:0 4px 0 0;vertical-align:middle}\n"
      "a.iw{text-decoration:underline}\n"
      ".iw-sr{position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0);white-space:nowrap}\n"
      "@media (max-width:759px){\n"
      "#IWPage{width:auto!important;height:auto!important;display:flex;flex-direction:column;"
      "align-items:flex-start;gap:6px;padding:8px}\n"
      ".iw{position:static!important;width:auto!important;height:auto!important;max-width:100%;"
      "white-space:normal}\n"
      "input.iw,select.iw,button.iw{width:100%!important;min-height:36px;font-size:16px!important}\n"
      "img.iw{width:100%!important;height:auto!important}\n}\n"
      "</style>\n</head>\n<body>\n";
  out += "<form id=\"IWForm\" method=\"post\" action=\"" + HtmlEscape(form_action) +
         "\" accept-charset=\"UTF-8\">\n<input type=\"hidden\" id=\"IWChangeEvent\" name=\"" + kEventField +
         "\" value=\"\" disabled>\n";
  out += "<input type=\"hidden\" name=\"" + std::string(kListVersionField) + "\" value=\"" +
         std::to_string(page.ListVersion()) + "\">\n";
  out += "<div id=\"IWPage\" style=\"position:relative;width:" + std::to_string(TformMain::kWidth) +
         "px;height:" + std::to_string(TformMain::kHeight) + "px\">\n";
  for (const TIWControl* c : page.Controls()) {
    if (!c->Visible) continue;
    RenderControl(out, *c, c->Name == page.FocusControl);
    // Each forecast picture has its details view, linked beside the picture's top right corner
    // (under the picture when the controls stand one under the other).
    const int n = c == &page.IWImageFile1 ? 1 : c == &page.IWImageFile2 ? 2 : 0;
    if (n && page.HasForecast(n)) {
      char style[128];
      std::snprintf(style, sizeof style, "left:%dpx;top:%dpx;font-size:10pt;font-weight:bold",
                    c->Left + c->Width + 8, c->Top);
      out += "<a id=\"IWDetails" + std::to_string(n) + "\" class=\"iw\" style=\"" + style + "\" href=\"" +
             HtmlEscape(form_action) + "/details/" + std::to_string(n) + "\">Details</a>\n";
    }
  }
  out += "</div>\n</form>\n";
  for (const std::string& a : alerts) out += "<div class=\"iw-alert\" hidden>" + Text(a) + "</div>\n";
  out += "</body></html>\n";
  return out;
}

}  // namespace zora
