#pragma once

#include "core/model/LibraryArchive.h"

#include <QString>

// Writer of the Markdown export document.
namespace LibraryExport {

// The document of every live entry of the archive, in archive order.
QString markdown(const LibraryArchive& archive);

}
