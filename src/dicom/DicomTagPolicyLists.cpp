// The lists of elements that the viewer treats apart: those that may feed annotations, those
// of the study level, and the physicians' names.
#include "dicom/DicomTag.h"

#include "dicom/DicomDictionary.h"
#include "dicom/DicomVR.h"

#include <algorithm>
#include <iterator>

// Decides by the numbers first and then by the VR the dictionary gives for them; the VR that an
// element itself carries plays no part.
bool CDicomTag::IsAnnotationSource(uint16_t group, uint16_t element)
{
    if (group == 0x0028 || element == 0 || (group == 0x0002 && element == 0x0010))
        return false;
    const QString vr = LookupTagVR(group, element);
    if (vr.isEmpty())
        return false;
    // The code is upper-cased, so the case of the dictionary's text does not matter. Binary
    // numbers such as US pass; only these four VRs are turned away.
    const uint16_t code = UpperVRCodeOf(vr);
    return code != VRCode('O', 'B') && code != VRCode('O', 'W') && code != VRCode('S', 'Q')
           && code != VRCode('U', 'N');
}

// The group picks the list, and a group without one is never of the study level.
bool CDicomTag::IsStudyLevelTag(uint16_t group, uint16_t element)
{
    if (element == 0x0000 || element == 0x0001)
        return false;
    switch (group) {
    case 0x0008:
        return element == 0x0020 || element == 0x0021 || element == 0x0030 || element == 0x1030
               || element == 0x103E;
    case 0x0020:
        return element == 0x000D || element == 0x000E || element == 0x0010 || element == 0x1070;
    // (0032,1032) is absent here; IsPhysicianTag claims it instead, and no element is in both
    // answers.
    case 0x0032: {
        static const uint16_t elements[] = {0x000A, 0x000C, 0x0012, 0x0032, 0x0033, 0x0034,
                                            0x0035, 0x1000, 0x1001, 0x1010, 0x1011, 0x1020,
                                            0x1021, 0x1030, 0x1040, 0x1041, 0x1050, 0x1051,
                                            0x1055, 0x4000};
        return std::find(std::begin(elements), std::end(elements), element) != std::end(elements);
    }
    default:
        return false;
    }
}

bool CDicomTag::IsStudyLevelTag() const
{
    return IsStudyLevelTag(m_nGroup, m_nElement);
}

// Group 0032 has a single such element, so it is settled before the list below, which holds for
// group 0008 alone. For example, (0008,0090) is accepted and (0032,0090) is not.
bool CDicomTag::IsPhysicianTag(uint16_t group, uint16_t element)
{
    if (group == 0x0032)
        return element == 0x1032;
    if (group != 0x0008)
        return false;
    return element == 0x0090 || element == 0x0092 || element == 0x0094 || element == 0x1048
           || element == 0x1050 || element == 0x1060 || element == 0x1070;
}

bool CDicomTag::IsPhysicianTag() const
{
    return IsPhysicianTag(m_nGroup, m_nElement);
}
