/*
 * Pairs each tab title with the function that builds its page. The list stores the functions
 * uncalled, so making it creates no widget; a page exists once a caller invokes its create member.
 * A title and its factory are tied together only by standing in one entry.
 */
#include "pages.h"

QList<GalleryPage> galleryPages()
{
    return {
        {QStringLiteral("Text document"), createTextDocumentPage},
        {QStringLiteral("Fonts and languages"), createFontsPage},
        {QStringLiteral("Perf displays"), createPerfHudsPage},
        {QStringLiteral("Rounded menu"), createRoundedMenuPage},
        {QStringLiteral("Buttons and bars"), createButtonsPage},
        {QStringLiteral("Hex editor"), createOctavanePage},
        {QStringLiteral("Display widgets"), createDisplayPage},
        {QStringLiteral("Line edit"), createFieldrixPage},
        {QStringLiteral("Code editor"), createScrivanePage},
        {QStringLiteral("Style sheet"), createStyleSheetPage},
        {QStringLiteral("Tabs"), createFolimarkPage},
        {QStringLiteral("Windows"), createWindowsPage},
        {QStringLiteral("Highlighter"), createHighlighterPage},
        {QStringLiteral("Diff viewer"), createPariscopePage},
    };
}
