#pragma once

#include "varnel/global.h"

#include <QLocale>
#include <QString>
#include <QTranslator>

#include <memory>

namespace varnel {

/// The folder of the library's compiled translations ("varnel_<language>.qm"),
/// compiled in as Qt resources, so it is valid in the build tree and after
/// installation alike.
inline const QString Q_TRANSLATION_FILES_PATH = QStringLiteral(":/varnel/_rc/translations");

/// A new translator for the library's own texts in one of the locale's user
/// interface languages; empty when the library has no translation for them.
/// Installing it is the host's.
VARNEL_EXPORT std::unique_ptr<QTranslator> varnelTranslator(const QLocale &locale);

/// A new translator for Qt's own texts from Qt's translations folder
/// ("qt_" + the locale's name()); empty when Qt has none for it.
VARNEL_EXPORT std::unique_ptr<QTranslator> qtTranslator(const QLocale &locale);

} // namespace varnel
