-- End to end through Neovim's own LSP client (headless): a three-file program, its diagnostics,
-- a hover, go to definition into an include, references and a rename applied to the buffers.
-- Run: VORK_LSP=build/vork-lsp nvim --headless --clean -n -i NONE -c 'luafile tests/lsp/nvim_session.lua'
local server = os.getenv('VORK_LSP')
local dir = vim.fn.tempname()
vim.fn.mkdir(dir, 'p')

local failures = 0
local function check(ok, what)
  if not ok then
    failures = failures + 1
    io.stderr:write('FAIL: ' .. what .. '\n')
  else
    io.stdout:write('ok: ' .. what .. '\n')
  end
end

local function write(name, lines)
  vim.fn.writefile(lines, dir .. '/' .. name)
end
write('main.asm', {
  '        ORG     $1000',
  'START   LDA     #COUNT',
  '        JSR     PUTC',
  '        JSR     PUTC',
  '        INCLUDE io.asm',
  '        INCLUDE data.asm',
  '        LDB     UNKNOWN',
  '        END     START',
})
write('io.asm', { 'PUTC    STA     $E000', '        RTS' })
write('data.asm', { 'COUNT   EQU     7' })

vim.cmd('edit ' .. dir .. '/main.asm')
local buf = vim.api.nvim_get_current_buf()
local id = vim.lsp.start_client({ name = 'vork', cmd = { server }, root_dir = dir })
check(id ~= nil, 'the client starts the server')
vim.lsp.buf_attach_client(buf, id)
local client = vim.lsp.get_client_by_id(id)
vim.wait(5000, function() return client.initialized or (client.server_capabilities ~= nil and next(client.server_capabilities) ~= nil) end)

-- Diagnostics: the undefined name on line 7, in the column of its operand.
vim.wait(5000, function() return #vim.diagnostic.get(buf) > 0 end)
local diags = vim.diagnostic.get(buf)
check(#diags >= 1 and diags[1].lnum == 6 and diags[1].col == 16 and diags[1].message:find('UNKNOWN') ~= nil,
  'diagnostics: ' .. vim.inspect(diags[1] and { diags[1].lnum, diags[1].col, diags[1].message }))

local function at(line, character)
  return { textDocument = { uri = vim.uri_from_bufnr(buf) }, position = { line = line, character = character } }
end
local function request(method, params)
  local reply = client.request_sync(method, params, 5000, buf)
  return reply and reply.result, reply and reply.err
end

-- Hover on COUNT: its value from the include.
local hover = request('textDocument/hover', at(1, 18))
local text = hover and hover.contents and hover.contents.value or ''
check(text:find('%*%*COUNT%*%* = `%$0007` %(7%)') ~= nil, 'hover shows the value of COUNT')
check(text:find('`%$1000: 86 07` — 2 bytes, 2 cycles') ~= nil, 'hover shows address, bytes and cycles')

-- Go to definition of PUTC: into io.asm, and Neovim follows it.
local locations = request('textDocument/definition', at(2, 17))
check(locations and #locations == 1 and locations[1].uri:sub(-6) == 'io.asm', 'definition is in io.asm')
if locations and locations[1] then
  vim.lsp.util.jump_to_location(locations[1], 'utf-16')
  check(vim.fn.expand('%:t') == 'io.asm' and vim.api.nvim_win_get_cursor(0)[1] == 1, 'the jump opens io.asm at PUTC')
  vim.cmd('buffer ' .. buf)
end

-- References of PUTC, with its definition.
local refs = request('textDocument/references', vim.tbl_extend('force', at(2, 17), { context = { includeDeclaration = true } }))
check(refs and #refs == 3, 'three references of PUTC')

-- Rename PUTC to PUTCHAR across both files, applied to the buffers.
local edit = request('textDocument/rename', vim.tbl_extend('force', at(2, 17), { newName = 'PUTCHAR' }))
check(edit ~= nil, 'rename answers')
if edit then
  vim.lsp.util.apply_workspace_edit(edit, 'utf-16')
  local io_buf = vim.fn.bufnr(dir .. '/io.asm')
  check(vim.api.nvim_buf_get_lines(buf, 2, 4, false)[1] == '        JSR     PUTCHAR', 'rename changes the calls')
  check(vim.api.nvim_buf_get_lines(io_buf, 0, 1, false)[1] == 'PUTCHAR    STA     $E000', 'rename changes the label in io.asm')
  -- The server follows the edited buffers (main.asm by its changes, io.asm opened now).
  vim.lsp.buf_attach_client(io_buf, id)
  local renamed
  vim.wait(5000, function()
    local h = request('textDocument/hover', at(2, 17))
    renamed = h and h.contents and h.contents.value or ''
    return renamed:find('defined at `io.asm:1`') ~= nil
  end, 100)
  check(renamed:find('%*%*PUTCHAR%*%*') ~= nil and renamed:find('defined at `io.asm:1`') ~= nil,
    'after the rename PUTCHAR is defined in io.asm: ' .. renamed:sub(1, 60))
end

vim.lsp.stop_client(id)
vim.fn.delete(dir, 'rf')
if failures > 0 then
  vim.cmd('cquit 1')
else
  vim.cmd('qall!')
end
