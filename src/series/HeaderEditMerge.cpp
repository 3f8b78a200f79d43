/*
 * Brings target in line with work in three steps: the resampling method, then new or changed
 * elements, then removals. When a series is given, each step is applied to its files as well.
 * Removals come last, when target already holds the elements of work, so what is still unmatched
 * there was deleted from the copy.
 */
#include "series/HeaderEditMerge.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "pixel/DicomFile.h"
#include "series/DicomSeries.h"

#include <memory>
#include <utility>
#include <vector>

void MergeHeaderEdits(const CDicomHeader& work, CDicomHeader& target, CDicomSeries* everyFileOf)
{
    // The resampling chosen with a new size travels with it, to be used when the frames are saved.
    const bool resized = work.m_nRows != target.m_nRows || work.m_nColumns != target.m_nColumns;
    if (resized || work.m_nFrameResampleMethod != target.m_nFrameResampleMethod) {
        target.m_nFrameResampleMethod = work.m_nFrameResampleMethod;
        // A null series makes no pass; otherwise the first null file ends the loop.
        for (int k = 0; everyFileOf && everyFileOf->GetDistinctFile(k); ++k)
            everyFileOf->GetDistinctFile(k)->m_nFrameResampleMethod = work.m_nFrameResampleMethod;
    }
    for (uint32_t i = 0; i < work.GetTagCount(); ++i) {
        const CDicomTag* element = work.GetTagAt(i);
        if (!element || CDicomTag::IsEqual(element, target.FindTag(element->m_nGroup, element->m_nElement)))
            continue;
        target.InsertTag(element);
        if (everyFileOf)
            everyFileOf->ApplyTagToAllFiles(element, true);
    }
    // The numbers are gathered first, since removing an element inside the index loop could shift
    // those after it and skip one.
    std::vector<std::pair<uint16_t, uint16_t>> gone;
    for (uint32_t i = 0; i < target.GetTagCount(); ++i) {
        const CDicomTag* element = target.GetTagAt(i);
        if (element && element->m_nGroup != 0x7FE0 && !work.FindTag(element->m_nGroup, element->m_nElement))
            gone.emplace_back(element->m_nGroup, element->m_nElement);
    }
    for (const auto& [group, number] : gone) {
        if (everyFileOf) {
            const CDicomTag removed(group, number);
            everyFileOf->ApplyTagToAllFiles(&removed, false);
        }
        target.RemoveTag(group, number);
    }
}
