#include "varnel/gui/lingua_setup.h"

#include <QLibraryInfo>

namespace varnel {

std::unique_ptr<QTranslator> varnelTranslator(const QLocale &locale)
{
    auto translator = std::make_unique<QTranslator>();
    // A locale without a translation leaves the translator empty, which is no error.
    (void)translator->load(locale, QStringLiteral("varnel"), QStringLiteral("_"), Q_TRANSLATION_FILES_PATH);
    return translator;
}

std::unique_ptr<QTranslator> qtTranslator(const QLocale &locale)
{
    auto translator = std::make_unique<QTranslator>();
    (void)translator->load(QStringLiteral("qt_") + locale.name(),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return translator;
}

} // namespace varnel
