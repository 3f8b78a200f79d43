/*
 * Frees the owned elements: the destructor and DeleteAllTags both end in DeleteTagsFrom, which
 * deletes the tail and then shrinks the vector so that no freed pointer stays in it.
 */
#include "dicom/TagArray.h"

#include "dicom/DicomTag.h"

CTagArray::~CTagArray()
{
    DeleteAllTags();
}

CDicomTag* CTagArray::GetTagAt(uint32_t index) const
{
    return index < m_Tags.size() ? m_Tags[index] : nullptr;
}

void CTagArray::DeleteAllTags()
{
    DeleteTagsFrom(0);
}

void CTagArray::DeleteTagsFrom(uint32_t index)
{
    if (index >= m_Tags.size())
        return;
    for (size_t i = index; i < m_Tags.size(); ++i)
        delete m_Tags[i];
    m_Tags.resize(index);
}
