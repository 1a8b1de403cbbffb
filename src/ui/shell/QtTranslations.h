#pragma once

class QCoreApplication;

// Qt's own texts (the standard dialog buttons, the text fields' context menus, the file dialogs) in
// Chinese, to match the rest of the window. Qt's translation files are an optional package: without
// them those texts stay in English and nothing else changes.
namespace QtTranslations {

// Installs Qt's zh_CN translations on `application`; returns whether they were found.
bool install(QCoreApplication& application);

}
