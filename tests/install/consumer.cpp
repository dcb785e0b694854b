#include "varnel/gui/letterform_setup.h"
#include "varnel/gui/lingua_setup.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int failures = 0;
    const auto check = [&failures](bool ok, const char *what) {
        if (!ok) {
            std::fprintf(stderr, "FAIL: %s\n", what);
            ++failures;
        }
    };

    const QStringList fonts = varnel::varnelFonts();
    check(!fonts.isEmpty(), "varnelFonts() lists the shipped fonts");
    for (const QString &path : fonts) {
        QFile file(path);
        check(file.open(QIODevice::ReadOnly) && file.size() > 0, qPrintable(path));
    }
    check(varnel::Q_FONT_FAMILIES_MONOSPACE.value(0) == QStringLiteral("JetBrains Mono"),
          "JetBrains Mono heads the monospace list");

    const auto translator = varnel::varnelTranslator(QLocale(QStringLiteral("zh_CN")));
    check(translator->translate("", "Undo") == QStringLiteral("撤销"), "the Chinese translation is found");

    std::printf("%lld fonts, translation %s\n", static_cast<long long>(fonts.size()),
                translator->isEmpty() ? "missing" : "found");
    return failures == 0 ? 0 : 1;
}
