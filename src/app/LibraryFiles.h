#pragma once

class AppModel;
class DictionaryStore;
class QString;
class SavePathChooser;

// The file export action: the whole library as a JSON backup or as a Markdown document, saved where
// the user chooses.
namespace LibraryFiles {

// Asks for a place (proposing "岚页词库备份.json" or "岚页概念词典.md") and writes the file there in the
// background; success is a toast, failure goes to the model's error. Does nothing while no library
// is open.
void exportLibrary(AppModel& model, bool markdown, SavePathChooser& chooser);

// The Markdown document of every live entry, written as UTF-8 in one atomic write. Blocking.
void writeMarkdown(DictionaryStore& store, const QString& path);

}
