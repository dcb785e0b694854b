#include "pages.h"

QList<GalleryPage> galleryPages()
{
    return {
        {QStringLiteral("Text document"), createTextDocumentPage},
        {QStringLiteral("Fonts and languages"), createFontsPage},
        {QStringLiteral("Perf displays"), createPerfHudsPage},
        {QStringLiteral("Rounded menu"), createRoundedMenuPage},
        {QStringLiteral("Highlighter"), createHighlighterPage},
    };
}
