/*
 * Searches Qt's translations folder for a catalogue; installing it is left to the caller.
 */
#include "app/QtTranslations.h"

#include <QLibraryInfo>

namespace app {

std::unique_ptr<QTranslator> qtTranslator(const QLocale& locale)
{
    auto translator = std::make_unique<QTranslator>();
    // For de_AT, load tries "qtbase_de_AT.qm" before "qtbase_de.qm".
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    return translator;
}

} // namespace app
