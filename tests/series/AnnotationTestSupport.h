#pragma once
// Test helpers for the annotation items: a text measure that gives fixed sizes, installed for
// the life of a scope, and options restored after a test changes them.
#include "series/AnnotationOptions.h"
#include "series/TextMeasureHook.h"

#include <QSize>
#include <ostream>

namespace seriestest {

// Every text measures labelWidth x labelHeight while the guard lives.
class FixedTextSize {
public:
    FixedTextSize(int labelWidth, int labelHeight)
    {
        GetTextMeasureHook().measure = [labelWidth, labelHeight](const QString&, const LabelFont&) {
            return QSize(labelWidth, labelHeight);
        };
    }
    ~FixedTextSize() { GetTextMeasureHook().measure = nullptr; }
    FixedTextSize(const FixedTextSize&) = delete;
    FixedTextSize& operator=(const FixedTextSize&) = delete;
};

class SavedAnnotationOptions {
public:
    SavedAnnotationOptions() : m_Saved(g_AnnotationOptions) {}
    ~SavedAnnotationOptions() { g_AnnotationOptions = m_Saved; }
    SavedAnnotationOptions(const SavedAnnotationOptions&) = delete;
    SavedAnnotationOptions& operator=(const SavedAnnotationOptions&) = delete;

private:
    AnnotationOptions m_Saved;
};

} // namespace seriestest
