#pragma once
// The definition of each value representation as the editors' "Help..." shows it: the VR code
// and name, the definition, the character repertoire and the length, lines ending in CR LF.
#include <QString>

// The text of the VR (PN for both name editors); empty for a VR without one.
QString VRHelpText(const QString& vr);
