// The page as HTML: every visible control at its position and size with its
// caption, font and state. Controls that are not visible are not sent at all.
#pragma once

#include <string>
#include <vector>

namespace zora {

class TformMain;

// form_action: the URL the form posts to (it carries the session).
// alerts: messages shown one after the other as alert boxes once the page has loaded.
std::string RenderPage(const TformMain& page, const std::string& form_action,
                       const std::vector<std::string>& alerts);

// The page's script, served at kPageScriptPath: shows the alerts, submits the
// form when a drop-down with a change event changes (after keyboard steps only on Enter or
// when the focus leaves it), opens the help link's window, and moves the marker of a details
// view's chart.
extern const char* const kPageScript;
inline constexpr const char* kPageScriptPath = "/zora_page.js";

// Name of the form field that carries the event (the control that fired it).
inline constexpr const char* kEventField = "IWEvent";
// Name of the form field that says which list of the page the form was made from
// (TformMain::ListVersion).
inline constexpr const char* kListVersionField = "IWListVersion";

// The style of the details view of a forecast (web/forecast_details.h).
extern const char* const kDetailsStyle;

}  // namespace zora
