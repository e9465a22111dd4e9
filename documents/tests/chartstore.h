// Charts made in a test, handed out by file name through a ChartLoader; an
// unknown name is refused with the system's reason for a missing file.
#pragma once

#include <map>
#include <string>

#include "documents/chartloader.h"
#include "engine/carteduciel.h"

class ChartStore {
 public:
  std::string add(const std::string& file, const CarteduCiel& chart) {
    charts[file] = chart;
    return file;
  }
  ChartLoader loader() {
    return [this](const std::string& path, CarteduCiel& chart, std::string& reason) {
      auto it = charts.find(path);
      if (it == charts.end()) {
        reason = "No such file or directory";
        return false;
      }
      chart = it->second;
      return true;
    };
  }
  std::map<std::string, CarteduCiel> charts;
};
