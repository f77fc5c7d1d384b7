/*
 * Fills an OpenGL function table by asking a caller-given lookup for each entry point by its GL
 * name, and reports whether every entry got an address. The lookup is the only link to the loaded
 * library, so the table's layout and the names it asks for must be kept in step with GLFunctions.
 */
#include "platform/opengl/GLLoader.h"

#include <type_traits>

namespace platform::opengl {

bool FillGLFunctions(GLFunctions& f, const std::function<void*(const char*)>& lookup)
{
    // Starts true and turns false for good at the first name the lookup does not find.
    bool complete = true;
    const auto resolve = [&](auto& entry, const char* name) {
        // The entry's own function-pointer type comes from decltype, so each line needs only the
        // field and its name, and a changed signature in GLFunctions carries over here.
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(lookup(name));
        complete = complete && entry != nullptr;
    };
    resolve(f.GetError, "glGetError");
    resolve(f.GetIntegerv, "glGetIntegerv");
    resolve(f.GetString, "glGetString");
    resolve(f.GenFramebuffers, "glGenFramebuffers");
    resolve(f.DeleteFramebuffers, "glDeleteFramebuffers");
    resolve(f.BindFramebuffer, "glBindFramebuffer");
    resolve(f.FramebufferTexture2D, "glFramebufferTexture2D");
    resolve(f.DrawBuffers, "glDrawBuffers");
    resolve(f.CheckFramebufferStatus, "glCheckFramebufferStatus");
    resolve(f.GenTextures, "glGenTextures");
    resolve(f.DeleteTextures, "glDeleteTextures");
    resolve(f.BindTexture, "glBindTexture");
    resolve(f.TexParameteri, "glTexParameteri");
    resolve(f.TexImage2D, "glTexImage2D");
    resolve(f.TexEnvi, "glTexEnvi");
    resolve(f.Viewport, "glViewport");
    resolve(f.MatrixMode, "glMatrixMode");
    resolve(f.LoadIdentity, "glLoadIdentity");
    resolve(f.Ortho, "glOrtho");
    resolve(f.Translatef, "glTranslatef");
    resolve(f.Enable, "glEnable");
    resolve(f.Disable, "glDisable");
    resolve(f.Hint, "glHint");
    resolve(f.EnableClientState, "glEnableClientState");
    resolve(f.DisableClientState, "glDisableClientState");
    resolve(f.BlendFunc, "glBlendFunc");
    resolve(f.Scissor, "glScissor");
    resolve(f.LineWidth, "glLineWidth");
    resolve(f.Color4ub, "glColor4ub");
    resolve(f.Begin, "glBegin");
    resolve(f.End, "glEnd");
    resolve(f.Vertex2i, "glVertex2i");
    resolve(f.Vertex2f, "glVertex2f");
    resolve(f.TexCoord2f, "glTexCoord2f");
    resolve(f.VertexPointer, "glVertexPointer");
    resolve(f.ColorPointer, "glColorPointer");
    resolve(f.DrawArrays, "glDrawArrays");
    resolve(f.PixelStorei, "glPixelStorei");
    resolve(f.ReadPixels, "glReadPixels");
    resolve(f.Flush, "glFlush");
    resolve(f.Finish, "glFinish");
    // False if any name was missing; resolving never stops early, so every other entry still holds
    // its address and the missing ones are null.
    return complete;
}

} // namespace platform::opengl
