// Charts made in a test, handed out by file name through a ChartLoader; an
// unknown name gets the loader's warning with the path.
#pragma once

#include <map>
#include <string>

#include "documents/chartloader.h"
#include "engine/carteduciel.h"
#include "platform/msgbox.h"

class ChartStore {
 public:
  std::string add(const std::string& file, const CarteduCiel& chart) {
    charts[file] = chart;
    return file;
  }
  ChartLoader loader() {
    return [this](const std::string& path, CarteduCiel& chart, WindowHandle) {
      auto it = charts.find(path);
      if (it == charts.end()) {
        msgbox::show(nullptr, path, "Cannot open file:", msgbox::exclamation);
        return false;
      }
      chart = it->second;
      return true;
    };
  }
  std::map<std::string, CarteduCiel> charts;
};
