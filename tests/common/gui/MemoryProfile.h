#pragma once
// Profile values in memory for one test: parallel test processes share nothing through it.
#include "ui/AppServices.h"

#include <QString>
#include <map>

class MemoryProfile : public MCAppServices {
public:
    QString GetProfileString(const QString& section, const QString& key, const QString& defaultValue) override
    {
        const auto found = values.find(section + QLatin1Char('/') + key);
        return found == values.end() ? defaultValue : found->second;
    }
    bool WriteProfileString(const QString& section, const QString& key, const QString& value) override
    {
        if (value.isNull())
            values.erase(section + QLatin1Char('/') + key);
        else
            values[section + QLatin1Char('/') + key] = value;
        return true;
    }
    // Numbers are kept as their decimal text, so they too stay in this profile.
    int GetProfileInt(const QString& section, const QString& key, int defaultValue) override
    {
        bool ok = false;
        const int value = GetProfileString(section, key, QString()).toInt(&ok);
        return ok ? value : defaultValue;
    }
    bool WriteProfileInt(const QString& section, const QString& key, int value) override
    {
        return WriteProfileString(section, key, QString::number(value));
    }
    // "section/key" to value.
    std::map<QString, QString> values;
};
