#pragma once
// Registers the sales inquiry windows the sales screen opens by name.
void RegisterInquiryWindows();
