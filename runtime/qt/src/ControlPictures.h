#pragma once

#include <QString>

namespace runtime::qt {

// Makes the views' own font of the three symbols they show in place of
// control characters (␀ for NUL, ␍ for a lone CR, ␊ for a lone LF) one of
// the application's fonts, once. Qt falls back on an application's fonts
// for a character that the text's font lacks, as the fonts a desktop has by
// default all lack these: the symbols then show wherever a font of the
// system has none of them, and only there. Returns the font's family, or an
// empty string where Qt took no font.
QString installControlPictures();

} // namespace runtime::qt
