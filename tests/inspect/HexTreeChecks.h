#pragma once
// Checks of an element tree of the hexadecimal viewers against the bytes it describes: each
// node's tag offset holds its tag, siblings follow one another without gaps, a parent ends
// where its last child (and its delimiter) ends, frame entries are the frames in order, and
// the top level ends with the file.
#include <QByteArray>

class CDicomHeader;
class CHexTagTree;

void ExpectTreeDescribesBytes(const CHexTagTree& tree, CDicomHeader& dataSet, const QByteArray& bytes);
