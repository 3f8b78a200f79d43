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
    // "section/key" to value.
    std::map<QString, QString> values;
};
