#include <cstdio>
#include <pugixml.hpp>

#include "core/varneltcore.h"
#include "quarn/text/codepage.h"
#include "quarn/text/print.h"

namespace {

std::wstring attribute(pugi::xml_node node, const char* name) {
    return quarn::string2wstring(node.attribute(name).value());
}

tagDEVICE_INFO_T readDevice(pugi::xml_node node) {
    tagDEVICE_INFO_T device{attribute(node, "Name"), attribute(node, "BoardType"), {}};
    for (const pugi::xml_node resolution : node) device.setResolution.insert(attribute(resolution, "Value"));
    return device;
}

tagSERIES_INFO_T readSeries(pugi::xml_node node) {
    tagSERIES_INFO_T series{attribute(node, "Name"), attribute(node, "Platform"), {}};
    for (const pugi::xml_node device : node) series.mapDevice[attribute(device, "Name")] = readDevice(device);
    return series;
}

}  // namespace

int CVarneltCore::initDeviceCfg() {
    pugi::xml_document document;
    if (const pugi::xml_parse_result parsed = document.load_file("LogoCfg/HmiSize.xml"); !parsed) {
        quarn::print("initDeviceCfg loadfile error: %d\n", parsed.status);
        return -1;
    }
    const pugi::xpath_node_set allSeries = document.select_nodes("/HMI/Series");
    if (allSeries.empty()) {
        quarn::print("initDeviceCfg select_nodes error\n");
        return -2;
    }
    for (const pugi::xpath_node& series : allSeries) {
        m_mapDevice[attribute(series.node(), "Name")] = readSeries(series.node());
    }
    return 0;
}

int CVarneltCore::printDeviceInfo() const {
    for (const auto& [seriesName, series] : m_mapDevice) {
        quarn::print("\n----------------------\n");
        quarn::print("m_mapDevice series = %ls\n", seriesName);
        for (const auto& [deviceName, device] : series.mapDevice) {
            quarn::print("\tdevice :name = %ls, BoardType = %ls\n", deviceName, device.sBoardType);
            quarn::print("\tsize : {");
            for (const std::wstring& resolution : device.setResolution) quarn::print("%ls  ", resolution);
            quarn::print("\t}\n\n");
        }
    }
    std::fflush(stdout);
    return 0;
}

bool CVarneltCore::isExistsDevice(const std::wstring& sSeriesName, const std::wstring& sDeviceName,
                                  const std::wstring& sResolution) const {
    const auto series = m_mapDevice.find(sSeriesName);
    if (series == m_mapDevice.end()) return false;
    const auto device = series->second.mapDevice.find(sDeviceName);
    return device != series->second.mapDevice.end() && device->second.setResolution.contains(sResolution);
}
