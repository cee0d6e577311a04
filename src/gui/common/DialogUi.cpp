/*
 * Forwards the workflows' warnings and questions to popups as message boxes owned by the dialog;
 * ask maps Icon::Question to a question box and any other icon to a warning box, returning the
 * popup's answer.
 */
#include "gui/common/DialogUi.h"

#include "gui/common/Popups.h"

namespace kav {

void DialogUi::warn(const std::string& text, const std::string& caption) {
    popups::warn(&owner_, QString::fromStdString(text), QString::fromStdString(caption));
}

bool DialogUi::ask(const std::string& text, const std::string& caption, Icon icon) {
    return popups::ask(&owner_, QString::fromStdString(text), QString::fromStdString(caption),
                       icon == Icon::Question ? popups::Kind::Question : popups::Kind::Warning);
}

} // namespace kav
