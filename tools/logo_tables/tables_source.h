// Writes the logo tables as C++ source for assets/logo_tables.h.
#pragma once

#include <string>

#include "tools/logo_tables/indexed_picture.h"

// The definitions of LogoPicture and LogoPalette for a picture that passed
// CheckLogo; source_name is named in the file's opening comment.
std::string LogoTablesSource(const IndexedPicture& picture, const std::string& source_name);
