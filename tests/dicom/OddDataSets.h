#pragma once
// Data sets that are odd but readable, as the bytes of whole files: what the save and reader tests
// use to check that nothing read is lost.
#include "ReaderTestStream.h"

#include <QByteArray>

namespace odddatasets {

using readertest::Stream;

constexpr uint16_t kPrivateGroup = 0x0029;

// --- The odd data sets, as the bytes of a file.

// A private sequence of group 0001 between the meta group and the data set's first element.
inline QByteArray Group0001AfterMeta()
{
    Stream s;
    s.Preamble().Meta("1.2.840.10008.1.2.1");
    s.Text(0x0001, 0x0010, "LO", "ORVEK TEST  ");
    s.Header(0x0001, 0x1001, "SQ", 0xFFFFFFFF).Item().Text(0x0001, 0x1002, "LO", "INSIDE").ItemEnd().SequenceEnd();
    s.Text(0x0001, 0x1003, "SH", "AFTER ");
    return s.Patient().Bytes();
}

// Pixel data with bytes of its own in a data set that has no Rows or Columns.
inline QByteArray PixelDataWithoutPixelModule()
{
    Stream s;
    s.Preamble().Meta("1.2.840.10008.1.2.1").Patient();
    return s.Element(0x7FE0, 0x0010, "OW", QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a", 10)).Bytes();
}

// Private sequences two deep, explicit VR, one of defined and one of undefined length.
inline QByteArray NestedPrivateSequences()
{
    Stream leaf;
    leaf.Element(kPrivateGroup, 0x1004, "OB", QByteArray("\x00\xff\x10\x20", 4)).Text(kPrivateGroup, 0x1005, "LO", "INNER ");
    Stream inner;
    inner.Item(uint32_t(leaf.Size())).Raw(leaf.Bytes());
    Stream s;
    s.Preamble().Meta("1.2.840.10008.1.2.1").Patient();
    s.Text(kPrivateGroup, 0x0010, "LO", "ORVEK TEST  ");
    s.Header(kPrivateGroup, 0x1001, "SQ", 0xFFFFFFFF).Item();
    s.Text(kPrivateGroup, 0x1002, "LO", "OUTER ");
    s.Header(kPrivateGroup, 0x1003, "SQ", uint32_t(inner.Size())).Raw(inner.Bytes());
    return s.ItemEnd().SequenceEnd().Bytes();
}

enum class ItemLengths { Defined, OuterUndefined, Undefined };

// The elements wrapped in one item and that in a private element of implicit VR, of defined or
// undefined length (both for the element and its item).
inline QByteArray PrivateItems(uint16_t element, const QByteArray& contents, bool defined)
{
    Stream s(false, true);
    if (defined) {
        Stream item(false, true);
        item.Item(uint32_t(contents.size())).Raw(contents);
        return s.Header(kPrivateGroup, element, "", uint32_t(item.Size())).Raw(item.Bytes()).Bytes();
    }
    return s.Header(kPrivateGroup, element, "", 0xFFFFFFFF).Item().Raw(contents).ItemEnd().SequenceEnd().Bytes();
}

// Items two deep in private elements of implicit VR (the dictionary knows none of them, so only
// the item tag at the start of a value says what the value is).
inline QByteArray ImplicitPrivateItems(ItemLengths lengths)
{
    Stream leaf(false, true);
    leaf.Text(kPrivateGroup, 0x1012, "", "LEAF  ");
    Stream contents(false, true);
    contents.Text(kPrivateGroup, 0x1011, "", "OUTER ");
    contents.Raw(PrivateItems(0x1013, leaf.Bytes(), lengths != ItemLengths::Undefined));
    Stream s(false, true);
    s.Preamble().Meta("1.2.840.10008.1.2").Patient();
    s.Text(kPrivateGroup, 0x0010, "", "ORVEK TEST  ");
    return s.Raw(PrivateItems(0x1010, contents.Bytes(), lengths == ItemLengths::Defined)).Bytes();
}

} // namespace odddatasets
