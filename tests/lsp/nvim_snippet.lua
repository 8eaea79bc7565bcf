-- The Neovim snippet of editors/neovim as a user installs it: a file of one of its extensions
-- gets the vorkasm file type, a server attaches, and its diagnostics arrive.
local dir = vim.fn.tempname()
vim.fn.mkdir(dir, 'p')
vim.fn.writefile({ '        LDA     #1', '        FOO' }, dir .. '/prog.a09')
vim.cmd('luafile ' .. os.getenv('VORK_SOURCE_DIR') .. '/editors/neovim/vork.lua')
vim.cmd('edit ' .. dir .. '/prog.a09')
local buf = vim.api.nvim_get_current_buf()
vim.wait(5000, function() return #vim.diagnostic.get(buf) > 0 end)
local d = vim.diagnostic.get(buf)[1]
local ok = vim.bo.filetype == 'vorkasm' and d ~= nil and d.lnum == 1 and d.message == 'Unrecognized Mnemonic: FOO'
io.stdout:write((ok and 'ok' or 'FAIL') .. ': ' .. vim.bo.filetype .. ' ' .. vim.inspect(d and d.message) .. '\n')
vim.fn.delete(dir, 'rf')
vim.cmd(ok and 'qall!' or 'cquit 1')
