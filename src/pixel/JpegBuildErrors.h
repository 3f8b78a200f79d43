#pragma once
// The error exit of one IJG build, for its decoder and its encoder alike. Like the build bodies
// that use it, it is included right after a build's jpeglib.h and jerror.h, and everything here
// has internal linkage, one copy per translation unit.
//
// The library reports an error through a callback that must not return: JpegErrorExitJump
// leaves through longjmp to the context saved by the caller's setjmp.
#include <csetjmp>

namespace {

// The library's error manager, with the place to jump back to after an error.
struct JpegErrorRecord {
    jpeg_error_mgr manager;  // first: the library hands back a pointer to it
    std::jmp_buf context;
};

// Corrupt files are common and their failure is reported as a result; the library's messages
// (errors and warnings alike) are not printed.
void SilentOutputMessage(j_common_ptr) {}

void JpegErrorExitJump(j_common_ptr cinfo)
{
    cinfo->err->output_message(cinfo);
    std::longjmp(reinterpret_cast<JpegErrorRecord*>(cinfo->err)->context, 1);
}

// Installs the error exit and the silent messages into record, and returns the manager for the
// library's err field.
inline jpeg_error_mgr* InstallJpegErrorExit(JpegErrorRecord* record)
{
    jpeg_error_mgr* manager = jpeg_std_error(&record->manager);
    manager->error_exit = JpegErrorExitJump;
    manager->output_message = SilentOutputMessage;
    return manager;
}

} // namespace
