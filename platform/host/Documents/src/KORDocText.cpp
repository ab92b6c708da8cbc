// Document texts follow the character rule of the XML their files are written in.
#include "KORDocText.h"

#include <KORXMLText.h>

std::string KORDocTextRefusal(std::string_view text) { return KORXMLTextRefusal(text); }
