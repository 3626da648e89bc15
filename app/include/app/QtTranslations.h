#pragma once

#include <QLocale>
#include <QTranslator>

#include <memory>

namespace app {

// Qt's own catalogue for `locale` ("qtbase_de.qm" and the like, in Qt's
// translations folder), which translates the texts Qt's widgets show and that
// our views share with them: the text box's context menu, the buttons of a
// message box. Null when no catalogue for the locale is installed.
std::unique_ptr<QTranslator> qtTranslator(const QLocale& locale);

} // namespace app
