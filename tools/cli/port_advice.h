// tarvex-cli's words for the port diagnosis: the state column of `ports`, the short reason after
// "cannot open", and the advice sentences. The verdicts are the serial page's.
#pragma once

#include <string>
#include <vector>

#include "serial/port_diagnosis.h"

namespace tarvex {

// The state column of `tarvex-cli ports`: "available", "no permission (Permission denied); members
// of the group "dialout" may open it", "busy: another program holds it (...)", ...
std::string PortStateText(const PortDiagnosis& d);

// Why an opening failed, for "cannot open PATH (reason)".
std::string PortReasonText(const PortDiagnosis& d);

// One sentence per group of GroupAdvice, as the serial page gives them: what is wrong with which
// devices and what to do. Empty when nothing asks for the operator.
std::vector<std::string> PortAdviceSentences(const std::vector<PortDiagnosis>& diagnoses);

}  // namespace tarvex
